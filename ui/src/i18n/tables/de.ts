// The German texts of the page, keyed by the Slovak text that a component
// renders.
//
// TODO: only the texts written around numbers and the import overlay's
// lines are translated yet. Until the other keys of these tables are
// written, their texts show in English (the keys of `base`) or in Slovak.
import type { LanguageTables } from "./language-tables";

export const de: LanguageTables = {
  base: {},
  screen: {
    "Pridaných": "Hinzugefügt",
    "skladieb z": "Titel von",
    "položiek Spotify": "Spotify-Einträgen",
    "riadkov TXT": "TXT-Zeilen",
    ". Preskočených duplicít:": ". Übersprungene Duplikate:",
    ". Integrita databázy:": ". Datenbankintegrität:",
    "skladieb ·": "Titel ·",
    "viditeľných playlistov · schéma": "sichtbare Playlists · Schema",
    "aktívnych skladieb": "aktive Titel",
    "súborov ·": "Dateien ·",
    "neprázdnych riadkov": "nicht leere Zeilen",
    "riadkov · Vybrané": "Zeilen · Ausgewählt",
  },
  about: {},
  report: {},
  matching: {},
  progress: {
    "Pripravujem lokálnu knižnicu…": "Lokale Bibliothek wird vorbereitet…",
    "Overujem súbory na USB…": "Dateien auf dem USB-Laufwerk werden geprüft…",
    "Pripravujem vyhľadávanie…": "Titelsuche wird vorbereitet…",
    "Párujem skladby s knižnicou…": "Titel werden mit der Bibliothek abgeglichen…",
    "Načítavam SoundSwitch údaje…": "SoundSwitch-Informationen werden gelesen…",
    "Pripravujem výsledky…": "Ergebnisse werden vorbereitet…",
    "Spracúvam playlist": "Playlist wird verarbeitet",
    "Priebeh aktuálneho kroku": "Fortschritt des aktuellen Schritts",
    "Stále pracujem. Rýchlosť závisí aj od USB disku a veľkosti knižnice.": "Die Verarbeitung läuft. Die Geschwindigkeit hängt auch vom USB-Laufwerk und der Bibliotheksgröße ab.",
  },
};
