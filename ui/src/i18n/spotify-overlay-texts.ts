// The lines of the Spotify capture overlay in each language. They carry
// numbers, so they are built per language here instead of being looked up
// by the page's translator; the formatted numbers are no keys, so the
// translator leaves the built text alone.
import { formatNumberIn } from "../format/number-formats";
import { type Language, localeOf } from "./languages";

type OverlayRow = { eyebrow: string; title: string; preparing: string; progress: string };

const rows: Readonly<Record<Language, OverlayRow>> = {
  sk: {
    eyebrow: "IMPORT ZO SPOTIFY",
    title: "Načítavajú sa skladby zo Spotify playlistu",
    preparing: "Pripravujem verejný playlist…",
    progress: "Načítané {loaded} z {expected} skladieb",
  },
  en: {
    eyebrow: "SPOTIFY IMPORT",
    title: "Loading tracks from the Spotify playlist",
    preparing: "Preparing the public playlist…",
    progress: "Loaded {loaded} of {expected} tracks",
  },
  de: {
    eyebrow: "SPOTIFY-IMPORT",
    title: "Titel aus der Spotify-Playlist werden geladen",
    preparing: "Öffentliche Playlist wird vorbereitet…",
    progress: "{loaded} von {expected} Titeln geladen",
  },
  fr: {
    eyebrow: "IMPORT SPOTIFY",
    title: "Chargement des titres de la playlist Spotify",
    preparing: "Préparation de la playlist publique…",
    progress: "{loaded} titres chargés sur {expected}",
  },
  it: {
    eyebrow: "IMPORTAZIONE SPOTIFY",
    title: "Caricamento dei brani dalla playlist Spotify",
    preparing: "Preparazione della playlist pubblica…",
    progress: "Caricati {loaded} brani su {expected}",
  },
  es: {
    eyebrow: "IMPORTACIÓN DE SPOTIFY",
    title: "Cargando pistas de la playlist de Spotify",
    preparing: "Preparando la playlist pública…",
    progress: "{loaded} de {expected} pistas cargadas",
  },
  pl: {
    eyebrow: "IMPORT ZE SPOTIFY",
    title: "Wczytywanie utworów z playlisty Spotify",
    preparing: "Przygotowywanie publicznej playlisty…",
    progress: "Wczytano {loaded} z {expected} utworów",
  },
  cs: {
    eyebrow: "IMPORT ZE SPOTIFY",
    title: "Načítání skladeb z playlistu Spotify",
    preparing: "Připravuji veřejný playlist…",
    progress: "Načteno {loaded} z {expected} skladeb",
  },
  hu: {
    eyebrow: "SPOTIFY-IMPORTÁLÁS",
    title: "Számok betöltése a Spotify lejátszási listából",
    preparing: "A nyilvános lejátszási lista előkészítése…",
    progress: "{loaded} / {expected} szám betöltve",
  },
};

export type SpotifyOverlayTexts = { eyebrow: string; title: string; detail: string };

// `detail` is the preparing line until the expected count is known.
export function spotifyOverlayTexts(language: Language, loaded: number, expected: number): SpotifyOverlayTexts {
  const row = rows[language];
  const locale = localeOf(language);
  const detail =
    expected > 0
      ? row.progress
          .replace("{loaded}", formatNumberIn(locale, loaded))
          .replace("{expected}", formatNumberIn(locale, expected))
      : row.preparing;
  return { eyebrow: row.eyebrow, title: row.title, detail };
}
