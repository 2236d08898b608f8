import { Languages } from "lucide-react";

import "./language-switcher.css";
import { type Language, supportedLanguages } from "../i18n/languages";

export type LanguageSwitcherProps = {
  language: Language;
  onChange: (code: Language) => void;
};

// Usable while an operation runs. The languages' own names are no keys:
// they read the same in every language.
export function LanguageSwitcher({ language, onChange }: LanguageSwitcherProps) {
  return (
    <label className="language-switcher" title="Jazyk">
      <Languages size={16} aria-hidden="true" />
      <select aria-label="Jazyk" value={language} onChange={(e) => onChange(e.target.value as Language)}>
        {supportedLanguages.map(({ code, name }) => (
          <option key={code} value={code}>
            {name}
          </option>
        ))}
      </select>
    </label>
  );
}
