// The nine languages of the page, in the order the language switcher lists
// them. The code is what the page keeps and sends to the backend; the
// locale sets the document's lang attribute and the number format.
export const supportedLanguages = [
  { code: "sk", name: "Slovenčina", locale: "sk-SK" },
  { code: "en", name: "English", locale: "en-US" },
  { code: "de", name: "Deutsch", locale: "de-DE" },
  { code: "fr", name: "Français", locale: "fr-FR" },
  { code: "it", name: "Italiano", locale: "it-IT" },
  { code: "es", name: "Español", locale: "es-ES" },
  { code: "pl", name: "Polski", locale: "pl-PL" },
  { code: "cs", name: "Čeština", locale: "cs-CZ" },
  { code: "hu", name: "Magyar", locale: "hu-HU" },
] as const;

export type Language = (typeof supportedLanguages)[number]["code"];
// Slovak is the page's own language: every other one has a table.
export type TranslatedLanguage = Exclude<Language, "sk">;

export function isSupportedLanguage(code: unknown): code is Language {
  return supportedLanguages.some((language) => language.code === code);
}

export function localeOf(code: Language): string {
  return supportedLanguages.find((language) => language.code === code)?.locale ?? code;
}
