// The Hungarian texts of the page, keyed by the Slovak text that a component
// renders.
//
// TODO: only the texts written around numbers and the import overlay's
// lines are translated yet. Until the other keys of these tables are
// written, their texts show in English (the keys of `base`) or in Slovak.
import type { LanguageTables } from "./language-tables";

export const hu: LanguageTables = {
  base: {},
  screen: {
    "Pridaných": "Hozzáadva",
    "skladieb z": "szám ennyiből:",
    "položiek Spotify": "Spotify-elemből",
    "riadkov TXT": "TXT-sorból",
    ". Preskočených duplicít:": ". Kihagyott duplikátumok:",
    ". Integrita databázy:": ". Adatbázis-integritás:",
    "skladieb ·": "szám ·",
    "viditeľných playlistov · schéma": "látható lista · séma",
    "aktívnych skladieb": "aktív szám",
    "súborov ·": "fájl ·",
    "neprázdnych riadkov": "nem üres sor",
    "riadkov · Vybrané": "sor · Kiválasztva",
  },
  about: {},
  report: {},
  matching: {},
  progress: {
    "Pripravujem lokálnu knižnicu…": "Helyi könyvtár előkészítése…",
    "Overujem súbory na USB…": "Fájlok ellenőrzése az USB-meghajtón…",
    "Pripravujem vyhľadávanie…": "Keresés előkészítése…",
    "Párujem skladby s knižnicou…": "Zeneszámok párosítása a könyvtárral…",
    "Načítavam SoundSwitch údaje…": "SoundSwitch-adatok olvasása…",
    "Pripravujem výsledky…": "Eredmények előkészítése…",
    "Spracúvam playlist": "Lejátszási lista feldolgozása",
    "Priebeh aktuálneho kroku": "Az aktuális lépés előrehaladása",
    "Stále pracujem. Rýchlosť závisí aj od USB disku a veľkosti knižnice.": "A feldolgozás folyamatban van. A sebesség az USB-meghajtótól és a könyvtár méretétől is függ.",
  },
};
