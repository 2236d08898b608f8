import "./top-bar.css";
import { AppLogo } from "../components/app-logo";
import type { Language } from "../i18n/languages";
import { LanguageSwitcher } from "./language-switcher";
import { ModeBadge } from "./mode-badge";

export type TopBarProps = {
  language: Language;
  onLanguageChange: (code: Language) => void;
  editable: boolean;
  onOpenAbout: () => void;
};

// The logo button is never disabled: the About box opens while an
// operation runs.
export function TopBar({ language, onLanguageChange, editable, onOpenAbout }: TopBarProps) {
  return (
    <header className="topbar">
      <button type="button" className="brand-mark" aria-label="O aplikácii Vaskel" title="O aplikácii Vaskel" onClick={onOpenAbout}>
        <AppLogo />
      </button>
      <div className="brand-copy">
        <strong>Vaskel</strong>
        <span>Ušetrí čas na jeden drink. Pokojne nealko. · Engine OS 5.0.0</span>
      </div>
      <LanguageSwitcher language={language} onChange={onLanguageChange} />
      <ModeBadge editable={editable} />
    </header>
  );
}
