// The display form of one piece of page text in a language: the exact
// Slovak text looked up, its surrounding white space kept.
import { badgeTexts } from "./badge-texts";
import type { Language } from "./languages";
import { stepWords } from "./step-words";
import { translationTables } from "./translation-tables";

// \s is the web view's white space: spaces, tabs, line breaks, no-break
// spaces and the other Unicode space separators.
const kSurroundingSpace = /^(\s*)([\s\S]*?)(\s*)$/;
const kStepText = /^KROK ([0-9]+) Z ([0-9]+)$/;
// A map, so that page text such as "constructor" finds nothing.
const badges = new Map(Object.entries(badgeTexts));

function translateCore(core: string, language: Exclude<Language, "sk">): string {
  const fromTable = translationTables[language].get(core);
  if (fromTable) return fromTable;
  const badge = badges.get(core)?.[language];
  if (badge) return badge;
  const step = kStepText.exec(core);
  if (step) {
    const words = stepWords[language];
    return `${words.step} ${step[1]} ${words.of} ${step[2]}`;
  }
  return core;
}

export function translateText(text: string, language: Language): string {
  if (language === "sk") return text;
  const [, leading, core, trailing] = kSurroundingSpace.exec(text)!;
  if (!core) return text;
  return leading + translateCore(core, language) + trailing;
}
