import { describe, expect, it } from "vitest";

import { translateText } from "./translate-text";

describe("translateText", () => {
  const cases: { text: string; language: Parameters<typeof translateText>[1]; shown: string }[] = [
    // White space around the text is kept; white space alone is left alone.
    { text: " Jazyk ", language: "en", shown: " Language " },
    { text: "\n\tJazyk\u00a0", language: "en", shown: "\n\tLanguage\u00a0" },
    { text: "   ", language: "en", shown: "   " },
    { text: "", language: "de", shown: "" },
    // Slovak is shown as written.
    { text: "Jazyk", language: "sk", shown: "Jazyk" },
    { text: "SAFE SCAN", language: "sk", shown: "SAFE SCAN" },
    // The language's table, then the short texts.
    { text: "Disky", language: "en", shown: "Drives" },
    { text: "SAFE SCAN", language: "de", shown: "SICHERER SCAN" },
    { text: "z", language: "hu", shown: "/" },
    { text: "Album", language: "fr", shown: "Album" },
    { text: "Album:", language: "fr", shown: "Album :" },
    { text: "Album:", language: "es", shown: "Álbum:" },
    { text: "Disky", language: "de", shown: "Laufwerke" },
    // A word that Czech spells as Slovak does.
    { text: "Disky", language: "cs", shown: "Disky" },
    { text: "Pripravujem výsledky…", language: "cs", shown: "Připravuji výsledky…" },
    // Step eyebrows.
    { text: "KROK 3 Z 4", language: "en", shown: "STEP 3 OF 4" },
    { text: "KROK 3 Z 4", language: "fr", shown: "ÉTAPE 3 SUR 4" },
    { text: "KROK 3 Z 4", language: "cs", shown: "KROK 3 ZE 4" },
    { text: "KROK 3 Z 4", language: "hu", shown: "LÉPÉS 3 / 4" },
    { text: "KROK 03 Z 4", language: "en", shown: "STEP 03 OF 4" },
    { text: "KROK 3 Z 4.", language: "en", shown: "KROK 3 Z 4." },
    { text: "KROK ٣ Z 4", language: "en", shown: "KROK ٣ Z 4" },
    // Keys match exactly.
    { text: "disky", language: "en", shown: "disky" },
    { text: "Napr. Svadba - hlavný playlist", language: "en", shown: "Napr. Svadba - hlavný playlist" },
    { text: "Napr. Svadba – hlavný playlist", language: "en", shown: "For example: Wedding – main playlist" },
    { text: "Hľadať playlist...", language: "en", shown: "Hľadať playlist..." },
    { text: "Hľadať playlist…", language: "en", shown: "Search playlists…" },
    // The status label and the SoundSwitch titles are keys as well.
    { text: "Duplicita", language: "en", shown: "Duplicate" },
    { text: "Duplicita", language: "hu", shown: "Duplikátum" },
    {
      text: "Ku skladbe je priradený SoundSwitch skript; dostupnosť skriptu na médiu nie je potvrdená",
      language: "de",
      shown: "Dem Titel ist ein SoundSwitch-Skript zugewiesen; ob es auf dem Medium verfügbar ist, ist nicht bestätigt",
    },
    // The matcher's English reasons show unchanged, its Slovak ones translated.
    { text: "The line has no track title.", language: "de", shown: "The line has no track title." },
    {
      text: "100 % zhoda interpreta a názvu. Pri rovnakých zhodách rozhodujú zapnuté preferencie.",
      language: "en",
      shown: "100% artist and title match. Enabled preferences resolve equal matches.",
    },
    // User data is text like any other, and names of objects are no keys.
    { text: "Duplicity", language: "en", shown: "Duplicates" },
    { text: "KROK 1 Z 2", language: "en", shown: "STEP 1 OF 2" },
    { text: "constructor", language: "en", shown: "constructor" },
    { text: "__proto__", language: "de", shown: "__proto__" },
  ];
  for (const { text, language, shown } of cases) {
    it(`shows ${JSON.stringify(text)} in ${language} as ${JSON.stringify(shown)}`, () => {
      expect(translateText(text, language)).toBe(shown);
    });
  }

  it("translates the English report line piece by piece, around the numbers", () => {
    const pieces = ["Pridaných ", "12", " skladieb z ", "15", " ", "riadkov TXT", ". Preskočených duplicít: ", "1",
      ". Integrita databázy: ", "OK", "."];
    expect(pieces.map((piece) => translateText(piece, "en")).join("")).toBe(
      "Added 12 tracks out of 15 TXT lines. Duplicates skipped: 1. Database integrity: OK.",
    );
  });
});
