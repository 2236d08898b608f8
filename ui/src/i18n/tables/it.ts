// The Italian texts of the page, keyed by the Slovak text that a component
// renders.
//
// TODO: only the texts written around numbers and the import overlay's
// lines are translated yet. Until the other keys of these tables are
// written, their texts show in English (the keys of `base`) or in Slovak.
import type { LanguageTables } from "./language-tables";

export const it: LanguageTables = {
  base: {},
  screen: {
    "Pridaných": "Aggiunti",
    "skladieb z": "brani su",
    "položiek Spotify": "elementi Spotify",
    "riadkov TXT": "righe TXT",
    ". Preskočených duplicít:": ". Duplicati ignorati:",
    ". Integrita databázy:": ". Integrità del database:",
    "skladieb ·": "brani ·",
    "viditeľných playlistov · schéma": "playlist visibili · schema",
    "aktívnych skladieb": "brani attivi",
    "súborov ·": "file ·",
    "neprázdnych riadkov": "righe non vuote",
    "riadkov · Vybrané": "righe · Selezionate",
  },
  about: {},
  report: {},
  matching: {},
  progress: {
    "Pripravujem lokálnu knižnicu…": "Preparazione della libreria locale…",
    "Overujem súbory na USB…": "Verifica dei file sul supporto USB…",
    "Pripravujem vyhľadávanie…": "Preparazione della ricerca…",
    "Párujem skladby s knižnicou…": "Confronto dei brani con la libreria…",
    "Načítavam SoundSwitch údaje…": "Lettura delle informazioni SoundSwitch…",
    "Pripravujem výsledky…": "Preparazione dei risultati…",
    "Spracúvam playlist": "Elaborazione della playlist",
    "Priebeh aktuálneho kroku": "Avanzamento della fase corrente",
    "Stále pracujem. Rýchlosť závisí aj od USB disku a veľkosti knižnice.": "Elaborazione in corso. La velocità dipende anche dal supporto USB e dalle dimensioni della libreria.",
  },
};
