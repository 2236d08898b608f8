// The Czech texts of the page, keyed by the Slovak text that a component
// renders.
//
// TODO: only the texts written around numbers and the import overlay's
// lines are translated yet. Until the other keys of these tables are
// written, their texts show in English (the keys of `base`) or in Slovak.
import type { LanguageTables } from "./language-tables";

export const cs: LanguageTables = {
  base: {},
  screen: {
    "Pridaných": "Přidáno",
    "skladieb z": "skladeb z",
    "položiek Spotify": "položek Spotify",
    "riadkov TXT": "řádků TXT",
    ". Preskočených duplicít:": ". Přeskočených duplicit:",
    ". Integrita databázy:": ". Integrita databáze:",
    "skladieb ·": "skladeb ·",
    "viditeľných playlistov · schéma": "viditelných playlistů · schéma",
    "aktívnych skladieb": "aktivních skladeb",
    "súborov ·": "souborů ·",
    "neprázdnych riadkov": "neprázdných řádků",
    "riadkov · Vybrané": "řádků · Vybráno",
  },
  about: {},
  report: {},
  matching: {},
  progress: {
    "Pripravujem lokálnu knižnicu…": "Připravuji místní knihovnu…",
    "Overujem súbory na USB…": "Ověřuji soubory na USB…",
    "Pripravujem vyhľadávanie…": "Připravuji vyhledávání…",
    "Párujem skladby s knižnicou…": "Páruji skladby s knihovnou…",
    "Načítavam SoundSwitch údaje…": "Načítám údaje SoundSwitch…",
    "Pripravujem výsledky…": "Připravuji výsledky…",
    "Spracúvam playlist": "Zpracovávám playlist",
    "Priebeh aktuálneho kroku": "Průběh aktuálního kroku",
    "Stále pracujem. Rýchlosť závisí aj od USB disku a veľkosti knižnice.": "Stále pracuji. Rychlost závisí také na USB disku a velikosti knihovny.",
  },
};
