// The page's language: chosen once at start, replaced by the installation
// language or by the switcher. The DOM translation follows it; it starts
// and stops in a layout effect, after React has written the page and
// before the browser paints it, so no Slovak text flashes.
import { useCallback, useLayoutEffect, useRef, useState } from "react";

import { startDomTranslation } from "../i18n/dom-translator";
import type { Language } from "../i18n/languages";
import { chooseInitialLanguage } from "../i18n/stored-language";

export type LanguageState = {
  currentLanguage: Language;
  // The language of this moment, for handlers that map a failure after
  // awaiting a command, when their render's language may be stale.
  languageRef: { readonly current: Language };
  selectLanguage: (code: Language) => void;
};

export function useLanguage(): LanguageState {
  const [currentLanguage, setCurrentLanguage] = useState(chooseInitialLanguage);
  const languageRef = useRef(currentLanguage);
  const selectLanguage = useCallback((code: Language) => {
    languageRef.current = code;
    setCurrentLanguage(code);
  }, []);
  useLayoutEffect(() => startDomTranslation(currentLanguage), [currentLanguage]);
  return { currentLanguage, languageRef, selectLanguage };
}
