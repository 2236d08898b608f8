// The two tie-break switches that every preview and the write are sent.
import "./match-preferences-box.css";
import type { MatchPreferences } from "../platform/records";

export function MatchPreferencesBox(props: {
  value: MatchPreferences;
  disabled: boolean;
  onChange: (next: MatchPreferences) => void;
}) {
  const { value, disabled, onChange } = props;
  return (
    <div className="match-preferences">
      <label className="preference-toggle">
        <input
          type="checkbox"
          checked={value.preferStems}
          disabled={disabled}
          onChange={() => onChange({ ...value, preferStems: !value.preferStems })}
        />
        <span>Preferencia skladieb so STEMS</span>
      </label>
      <label className="preference-toggle">
        <input
          type="checkbox"
          checked={value.preferMostCuePoints}
          disabled={disabled}
          onChange={() => onChange({ ...value, preferMostCuePoints: !value.preferMostCuePoints })}
        />
        <span>Preferencia skladieb s najviac CUE bodmi</span>
      </label>
      <p>
        Najprv rozhoduje zhoda názvu a interpreta. Preferencie rozlišujú rovnocenné verzie. Neisté zhody zostávajú
        predvybrané v Review.
      </p>
    </div>
  );
}
