import { describe, expect, it } from "vitest";

import { errorMessages } from "../errors/error-messages";
import { sameAsSlovak } from "../test-support/slovak-texts";
import { badgeTexts } from "./badge-texts";
import type { TranslatedLanguage } from "./languages";
import { spotifyOverlayTexts } from "./spotify-overlay-texts";
import { cs } from "./tables/cs";
import { de } from "./tables/de";
import { en } from "./tables/en";
import { es } from "./tables/es";
import { fr } from "./tables/fr";
import { hu } from "./tables/hu";
import { it as italian } from "./tables/it";
import type { LanguageTables } from "./tables/language-tables";
import { pl } from "./tables/pl";
import { translateText } from "./translate-text";
import { translationTables } from "./translation-tables";

const sources: Record<TranslatedLanguage, LanguageTables> = { en, de, fr, it: italian, es, pl, cs, hu };
const languages = Object.keys(sources) as TranslatedLanguage[];
const tableNames = ["base", "screen", "about", "report", "matching", "progress"] as const;
const slovakKeys = tableNames.flatMap((name) => Object.keys(en[name]));

// Every Slovak text of the page with its text in each language: the
// tables, then the short texts.
function everyTranslation(): { language: TranslatedLanguage; key: string; text: string }[] {
  return languages.flatMap((language) => [
    ...[...translationTables[language]].map(([key, text]) => ({ language, key, text })),
    ...Object.entries(badgeTexts).map(([key, texts]) => ({ language, key, text: texts[language] })),
  ]);
}

// Names that every translation keeps as the Slovak text writes them (a
// compound may join them with hyphens, as German and Hungarian do).
const productNames = [
  "Vaskel", "Engine DJ", "Engine OS", "Engine Library/Database2", "m.db", "Spotify", "SoundSwitch", "STEMS", "Stems",
  "CUE", "USB", "TXT",
];

const numbersIn = (text: string) => (text.match(/[0-9]+/g) ?? []).join(" ");
const placeholdersIn = (text: string) => (text.match(/\{[^}]*\}/g) ?? []).sort().join(" ");
// The mark that ends a text, with French spacing before it ignored.
const endingOf = (text: string) => /[.…:!?·]$/.exec(text)?.[0] ?? "";
// Pieces that a folder path or a count follows on the page: a language
// whose word order puts that value last may end them with a colon.
const beforeValue = new Set([
  "Aplikácia skontrolovala pripojené disky a ponúka iba médiá s priečinkom",
  "Toto médium nemožno prehliadať ani upravovať. Očakávaná cesta je",
  "skladieb z",
]);

describe("translation tables", () => {
  it("hold 200 distinct Slovak keys, each with an English text", () => {
    expect(slovakKeys).toHaveLength(200);
    expect(new Set(slovakKeys).size).toBe(200);
    expect(translationTables.en.size).toBe(200);
    for (const key of slovakKeys) expect(translationTables.en.get(key), key).toBeTruthy();
  });

  it("give every language every key of every source table, with a non-empty text", () => {
    for (const [code, tables] of Object.entries(sources)) {
      for (const name of tableNames) {
        expect(Object.keys(tables[name]).sort(), `${code} ${name}`).toEqual(Object.keys(en[name]).sort());
        for (const [key, text] of Object.entries(tables[name])) expect(text.trim(), `${code} ${name}: ${key}`).not.toBe("");
      }
      expect(translationTables[code as TranslatedLanguage].size, code).toBe(200);
    }
    for (const [key, texts] of Object.entries(badgeTexts)) {
      for (const language of languages) expect(texts[language], `${language}: ${key}`).toBeTruthy();
    }
  });

  it("have keys and texts in NFC without surrounding white space, as the rendered texts are", () => {
    for (const { language, key, text } of everyTranslation()) {
      for (const value of [key, text]) {
        expect(value.normalize("NFC"), `${language}: ${value}`).toBe(value);
        expect(value.trim(), `${language}: ${value}`).toBe(value);
      }
    }
  });

  it("translate every Slovak text except the listed ones that read the same", () => {
    for (const language of languages) {
      const same = everyTranslation()
        .filter((entry) => entry.language === language && entry.text === entry.key)
        .map((entry) => entry.key);
      expect(same.sort(), language).toEqual([...sameAsSlovak[language]].sort());
    }
  });

  it("keep the numbers and placeholders of the Slovak text", () => {
    for (const { language, key, text } of everyTranslation()) {
      expect(numbersIn(text), `${language}: ${key}`).toBe(numbersIn(key));
      expect(placeholdersIn(text), `${language}: ${key}`).toBe(placeholdersIn(key));
    }
    for (const language of languages) {
      for (const [name, text] of Object.entries(errorMessages[language])) {
        expect(numbersIn(text), `${language} ${name}`).toBe(numbersIn(errorMessages.sk[name as keyof typeof errorMessages.sk]));
      }
      const detail = spotifyOverlayTexts(language, 7, 9).detail;
      expect(numbersIn(detail), language).toBe("7 9");
    }
  });

  it("keep the product names and file names of the Slovak text", () => {
    for (const { language, key, text } of everyTranslation()) {
      const joined = text.replaceAll("-", " ");
      for (const name of productNames) {
        if (key.includes(name)) expect(text.includes(name) || joined.includes(name), `${language}: ${key} (${name})`).toBe(true);
      }
    }
  });

  it("keep the marks that the page's pieces and sentences are built around", () => {
    for (const { language, key, text } of everyTranslation()) {
      const what = `${language}: ${key} → ${text}`;
      expect(endingOf(text), what).toBe(beforeValue.has(key) && text.endsWith(":") ? ":" : endingOf(key));
      expect(text.split("·").length, what).toBe(key.split("·").length);
      expect(text.includes("—"), what).toBe(key.includes("—"));
      expect(text.includes(";"), what).toBe(key.includes(";"));
      expect(text.startsWith(". "), what).toBe(key.startsWith(". "));
      expect(text.includes("..."), what).toBe(false);
      // Typographic apostrophes, except the English text that the page's
      // own list gives.
      if (language !== "en") expect(text.includes("'"), what).toBe(false);
    }
  });

  it("quote the button by its name in the same language", () => {
    const hint = "Pripoj USB disk a klikni na „Znova skontrolovať“, alebo vyber koreň disku ručne.";
    for (const language of languages) {
      const quoted = /[„“«»”]\s?([^„“«»”]+?)\s?[„“«»”]/.exec(translationTables[language].get(hint)!)?.[1];
      expect(quoted, language).toBe(translationTables[language].get("Znova skontrolovať"));
    }
  });

  it("name the characters that a playlist name may not hold", () => {
    for (const language of languages) {
      const text = translationTables[language].get("Názov playlistu nemôže obsahovať / ani \\.")!;
      expect(text, language).toMatch(/ \/ .* \\[ .]/);
    }
  });

  it("translate the import overlay and the number pieces as given", () => {
    expect(translationTables.pl.get("skladieb z")).toBe("utworów z");
    expect(translationTables.hu.get("skladieb z")).toBe("szám ennyiből:");
    expect(translationTables.de.get("riadkov · Vybrané")).toBe("Zeilen · Ausgewählt");
    expect(translationTables.fr.get(". Preskočených duplicít:")).toBe(". Doublons ignorés :");
    expect(translationTables.hu.get("Priebeh aktuálneho kroku")).toBe("Az aktuális lépés előrehaladása");
    expect(translationTables.es.get("Stále pracujem. Rýchlosť závisí aj od USB disku a veľkosti knižnice.")).toBe(
      "El proceso continúa. La velocidad también depende de la unidad USB y del tamaño de la biblioteca.",
    );
  });

  it("give the report line in every language with its numbers and final stop in place", () => {
    const pieces = ["Pridaných ", "12", " skladieb z ", "15", " ", "riadkov TXT", ". Preskočených duplicít: ", "1",
      ". Integrita databázy: ", "OK", "."];
    const lines = Object.fromEntries(
      (["de", "pl", "hu"] as const).map((language) => [language, pieces.map((piece) => translateText(piece, language)).join("")]),
    );
    expect(lines).toEqual({
      de: "Hinzugefügt 12 Titel von 15 TXT-Zeilen. Übersprungene Duplikate: 1. Datenbankintegrität: OK.",
      pl: "Dodano 12 utworów z 15 wierszy TXT. Pominięte duplikaty: 1. Integralność bazy: OK.",
      hu: "Hozzáadva 12 szám ennyiből: 15 TXT-sorból. Kihagyott duplikátumok: 1. Adatbázis-integritás: OK.",
    });
  });
});
