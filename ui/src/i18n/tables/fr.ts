// The French texts of the page, keyed by the Slovak text that a component
// renders.
//
// TODO: only the texts written around numbers and the import overlay's
// lines are translated yet. Until the other keys of these tables are
// written, their texts show in English (the keys of `base`) or in Slovak.
import type { LanguageTables } from "./language-tables";

export const fr: LanguageTables = {
  base: {},
  screen: {
    "Pridaných": "Ajoutés",
    "skladieb z": "titres sur",
    "položiek Spotify": "éléments Spotify",
    "riadkov TXT": "lignes TXT",
    ". Preskočených duplicít:": ". Doublons ignorés :",
    ". Integrita databázy:": ". Intégrité de la base :",
    "skladieb ·": "titres ·",
    "viditeľných playlistov · schéma": "listes visibles · schéma",
    "aktívnych skladieb": "titres actifs",
    "súborov ·": "fichiers ·",
    "neprázdnych riadkov": "lignes non vides",
    "riadkov · Vybrané": "lignes · Sélectionnées",
  },
  about: {},
  report: {},
  matching: {},
  progress: {
    "Pripravujem lokálnu knižnicu…": "Préparation de la bibliothèque locale…",
    "Overujem súbory na USB…": "Vérification des fichiers sur le support USB…",
    "Pripravujem vyhľadávanie…": "Préparation de la recherche…",
    "Párujem skladby s knižnicou…": "Comparaison des morceaux avec la bibliothèque…",
    "Načítavam SoundSwitch údaje…": "Lecture des informations SoundSwitch…",
    "Pripravujem výsledky…": "Préparation des résultats…",
    "Spracúvam playlist": "Traitement de la playlist",
    "Priebeh aktuálneho kroku": "Progression de l’étape en cours",
    "Stále pracujem. Rýchlosť závisí aj od USB disku a veľkosti knižnice.": "Traitement en cours. La vitesse dépend aussi du support USB et de la taille de la bibliothèque.",
  },
};
