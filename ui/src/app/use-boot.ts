// The boot step: without a stored language the installer's language is
// asked for once and, when it is one of the nine, stored and taken. The
// shell is ready once that is settled. An answer that arrives after the
// shell has gone changes nothing.
import { useEffect, useState } from "react";

import { isSupportedLanguage, type Language } from "../i18n/languages";
import { hasStoredLanguage, storeLanguage } from "../i18n/stored-language";
import { getInstallationLanguage } from "../platform/commands";

export function useBoot(selectLanguage: (code: Language) => void): boolean {
  const [shellReady, setShellReady] = useState(false);
  useEffect(() => {
    let mounted = true;
    const boot = async () => {
      if (!hasStoredLanguage()) {
        const code = await getInstallationLanguage().catch(() => null);
        if (mounted && isSupportedLanguage(code)) {
          storeLanguage(code);
          selectLanguage(code);
        }
      }
      if (mounted) setShellReady(true);
    };
    void boot();
    return () => {
      mounted = false;
    };
  }, [selectLanguage]);
  return shellReady;
}
