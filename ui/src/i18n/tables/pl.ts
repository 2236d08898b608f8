// The Polish texts of the page, keyed by the Slovak text that a component
// renders.
//
// TODO: only the texts written around numbers and the import overlay's
// lines are translated yet. Until the other keys of these tables are
// written, their texts show in English (the keys of `base`) or in Slovak.
import type { LanguageTables } from "./language-tables";

export const pl: LanguageTables = {
  base: {},
  screen: {
    "Pridaných": "Dodano",
    "skladieb z": "utworów z",
    "položiek Spotify": "pozycji Spotify",
    "riadkov TXT": "wierszy TXT",
    ". Preskočených duplicít:": ". Pominięte duplikaty:",
    ". Integrita databázy:": ". Integralność bazy:",
    "skladieb ·": "utworów ·",
    "viditeľných playlistov · schéma": "widocznych playlist · schemat",
    "aktívnych skladieb": "aktywnych utworów",
    "súborov ·": "plików ·",
    "neprázdnych riadkov": "niepustych wierszy",
    "riadkov · Vybrané": "wierszy · Wybrano",
  },
  about: {},
  report: {},
  matching: {},
  progress: {
    "Pripravujem lokálnu knižnicu…": "Przygotowywanie biblioteki lokalnej…",
    "Overujem súbory na USB…": "Sprawdzanie plików na nośniku USB…",
    "Pripravujem vyhľadávanie…": "Przygotowywanie wyszukiwania…",
    "Párujem skladby s knižnicou…": "Dopasowywanie utworów do biblioteki…",
    "Načítavam SoundSwitch údaje…": "Odczytywanie informacji SoundSwitch…",
    "Pripravujem výsledky…": "Przygotowywanie wyników…",
    "Spracúvam playlist": "Przetwarzanie playlisty",
    "Priebeh aktuálneho kroku": "Postęp bieżącego kroku",
    "Stále pracujem. Rýchlosť závisí aj od USB disku a veľkosti knižnice.": "Przetwarzanie trwa. Szybkość zależy też od nośnika USB i wielkości biblioteki.",
  },
};
