// The chosen language, kept in the web view's local storage between runs,
// and the language of a fresh start.
import { isSupportedLanguage, type Language } from "./languages";

const kStorageKey = "vaskel-language";

// True for any non-empty stored value, a code that is not supported too:
// such a value still means the user has chosen, so the installation
// language is not asked.
export function hasStoredLanguage(): boolean {
  return Boolean(localStorage.getItem(kStorageKey));
}

export function storeLanguage(code: Language) {
  localStorage.setItem(kStorageKey, code);
}

// The stored code when it is one of the nine exactly, else the primary
// subtag of the web view's language when that is one, else English.
export function chooseInitialLanguage(): Language {
  const stored = localStorage.getItem(kStorageKey);
  if (isSupportedLanguage(stored)) return stored;
  const preferred = (navigator.language ?? "").toLowerCase().split("-")[0];
  return isSupportedLanguage(preferred) ? preferred : "en";
}
