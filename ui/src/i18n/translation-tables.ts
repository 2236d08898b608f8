// The merged translation map of each language, built once when the page
// loads. English starts with its own tables; every other language starts
// from the English base texts, so a base key it leaves untranslated shows
// in English, and then applies its own tables in order.
import type { TranslatedLanguage } from "./languages";
import { cs } from "./tables/cs";
import { de } from "./tables/de";
import { en } from "./tables/en";
import { es } from "./tables/es";
import { fr } from "./tables/fr";
import { hu } from "./tables/hu";
import { it } from "./tables/it";
import type { LanguageTables } from "./tables/language-tables";
import { pl } from "./tables/pl";

function merged(tables: LanguageTables): ReadonlyMap<string, string> {
  return new Map(
    Object.entries({
      ...en.base,
      ...tables.base,
      ...tables.screen,
      ...tables.about,
      ...tables.report,
      ...tables.matching,
      ...tables.progress,
    }),
  );
}

export const translationTables: Readonly<Record<TranslatedLanguage, ReadonlyMap<string, string>>> = {
  en: merged(en),
  de: merged(de),
  fr: merged(fr),
  it: merged(it),
  es: merged(es),
  pl: merged(pl),
  cs: merged(cs),
  hu: merged(hu),
};
