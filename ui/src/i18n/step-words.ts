// The words of the wizard's step eyebrow ("KROK 2 Z 4") in each language.
import type { TranslatedLanguage } from "./languages";

export const stepWords: Readonly<Record<TranslatedLanguage, { step: string; of: string }>> = {
  en: { step: "STEP", of: "OF" },
  de: { step: "SCHRITT", of: "VON" },
  fr: { step: "ÉTAPE", of: "SUR" },
  it: { step: "PASSO", of: "DI" },
  es: { step: "PASO", of: "DE" },
  pl: { step: "KROK", of: "Z" },
  cs: { step: "KROK", of: "ZE" },
  hu: { step: "LÉPÉS", of: "/" },
};
