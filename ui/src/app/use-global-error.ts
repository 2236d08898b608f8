// The shell's error notice: the failure of a drive or library operation,
// mapped into the language of the moment it failed.
import { useCallback, useState } from "react";

import { mapErrorMessage } from "../errors/map-error-message";
import type { Language } from "../i18n/languages";

export type GlobalError = {
  globalError: string | null;
  showError: (error: unknown) => void;
  clearError: () => void;
};

export function useGlobalError(languageRef: { readonly current: Language }): GlobalError {
  const [globalError, setGlobalError] = useState<string | null>(null);
  const showError = useCallback(
    (error: unknown) => setGlobalError(mapErrorMessage(error, languageRef.current)),
    [languageRef],
  );
  const clearError = useCallback(() => setGlobalError(null), []);
  return { globalError, showError, clearError };
}
