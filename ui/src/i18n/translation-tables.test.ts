import { describe, expect, it } from "vitest";

import type { TranslatedLanguage } from "./languages";
import { cs } from "./tables/cs";
import { de } from "./tables/de";
import { en } from "./tables/en";
import { es } from "./tables/es";
import { fr } from "./tables/fr";
import { hu } from "./tables/hu";
import { it as italian } from "./tables/it";
import type { LanguageTables } from "./tables/language-tables";
import { pl } from "./tables/pl";
import { translationTables } from "./translation-tables";

const sources: Record<TranslatedLanguage, LanguageTables> = { en, de, fr, it: italian, es, pl, cs, hu };
const tableNames = ["base", "screen", "about", "report", "matching", "progress"] as const;
const englishKeys = tableNames.flatMap((name) => Object.keys(en[name]));

describe("translation tables", () => {
  it("hold 190 distinct Slovak keys, each with an English text", () => {
    expect(englishKeys).toHaveLength(190);
    expect(new Set(englishKeys).size).toBe(190);
    expect(translationTables.en.size).toBe(190);
    for (const key of englishKeys) expect(translationTables.en.get(key), key).toBeTruthy();
  });

  it("have keys in NFC without surrounding white space, as the rendered texts are", () => {
    for (const key of englishKeys) {
      expect(key.normalize("NFC"), key).toBe(key);
      expect(key.trim(), key).toBe(key);
    }
  });

  it("give every language only keys of the same English source table, with non-empty texts", () => {
    for (const [code, tables] of Object.entries(sources)) {
      for (const name of tableNames) {
        for (const [key, text] of Object.entries(tables[name])) {
          expect(Object.keys(en[name]), `${code} ${name}: ${key}`).toContain(key);
          expect(text, `${code} ${name}: ${key}`).not.toBe("");
        }
      }
    }
  });

  it("start every language from the English base texts", () => {
    for (const map of Object.values(translationTables)) {
      for (const key of Object.keys(en.base)) expect(map.has(key), key).toBe(true);
    }
  });

  it("translate the import overlay and the number pieces in every language", () => {
    const pieces = ["Pridaných", "skladieb ·", "riadkov · Vybrané", "Spracúvam playlist", "Pripravujem výsledky…"];
    for (const [code, map] of Object.entries(translationTables)) {
      if (code === "en") continue;
      for (const piece of pieces) expect(map.get(piece), `${code}: ${piece}`).not.toBe(en.screen[piece] ?? en.progress[piece]);
    }
    expect(translationTables.pl.get("skladieb z")).toBe("utworów z");
    expect(translationTables.hu.get("Priebeh aktuálneho kroku")).toBe("Az aktuális lépés előrehaladása");
  });

  it.todo("translate all 190 keys in German, French, Italian, Spanish, Polish, Czech and Hungarian");
});
