// The Spanish texts of the page, keyed by the Slovak text that a component
// renders.
//
// TODO: only the texts written around numbers and the import overlay's
// lines are translated yet. Until the other keys of these tables are
// written, their texts show in English (the keys of `base`) or in Slovak.
import type { LanguageTables } from "./language-tables";

export const es: LanguageTables = {
  base: {},
  screen: {
    "Pridaných": "Añadidas",
    "skladieb z": "pistas de",
    "položiek Spotify": "elementos de Spotify",
    "riadkov TXT": "líneas TXT",
    ". Preskočených duplicít:": ". Duplicados omitidos:",
    ". Integrita databázy:": ". Integridad de la base:",
    "skladieb ·": "pistas ·",
    "viditeľných playlistov · schéma": "playlists visibles · esquema",
    "aktívnych skladieb": "pistas activas",
    "súborov ·": "archivos ·",
    "neprázdnych riadkov": "líneas no vacías",
    "riadkov · Vybrané": "líneas · Seleccionadas",
  },
  about: {},
  report: {},
  matching: {},
  progress: {
    "Pripravujem lokálnu knižnicu…": "Preparando la biblioteca local…",
    "Overujem súbory na USB…": "Comprobando archivos en la unidad USB…",
    "Pripravujem vyhľadávanie…": "Preparando la búsqueda…",
    "Párujem skladby s knižnicou…": "Comparando canciones con la biblioteca…",
    "Načítavam SoundSwitch údaje…": "Leyendo información de SoundSwitch…",
    "Pripravujem výsledky…": "Preparando resultados…",
    "Spracúvam playlist": "Procesando playlist",
    "Priebeh aktuálneho kroku": "Progreso del paso actual",
    "Stále pracujem. Rýchlosť závisí aj od USB disku a veľkosti knižnice.": "El proceso continúa. La velocidad también depende de la unidad USB y del tamaño de la biblioteca.",
  },
};
