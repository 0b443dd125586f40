// The settings page's "Cost Conductor" section: every control is bound to its store field and
// each change is stored at the gateway on its own.
import { GATEWAY_HTTP } from "../../config/build-constants";
import { useConductorPreferenceChange } from "../../hooks/use-conductor-preferences";
import { dollarsToCents } from "../../lib/conductor/money";
import type { ConductorPrefKey, ConductorPrefsPayload } from "../../lib/conductor/preferences";
import { useConductorStore } from "../../stores/conductor-store";
import { DollarField } from "./DollarField";
import "./conductor.css";

interface Choice<V extends string> {
  value: V;
  label: string;
}

function ChoiceGroup<V extends string>({
  name,
  label,
  choices,
  value,
  onChange,
}: {
  name: string;
  label: string;
  choices: readonly Choice<V>[];
  value: string;
  onChange: (value: V) => void;
}) {
  return (
    <div className="qv-conductor-settings__choices" role="radiogroup" aria-label={label}>
      {choices.map((choice) => (
        <label key={choice.value} className="qv-conductor-settings__choice">
          <input
            type="radio"
            name={name}
            value={choice.value}
            checked={value === choice.value}
            onChange={() => onChange(choice.value)}
          />
          {choice.label}
        </label>
      ))}
    </div>
  );
}

function Toggle({
  label,
  description,
  checked,
  onChange,
}: {
  label: string;
  description?: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}) {
  return (
    <label className="qv-conductor-settings__toggle">
      <input
        type="checkbox"
        checked={checked}
        onChange={(event) => onChange(event.target.checked)}
      />
      <span>
        <span className="qv-conductor-settings__toggle-label">{label}</span>
        {description !== undefined && <span className="qv-settings__note">{description}</span>}
      </span>
    </label>
  );
}

const DISPLAY_MODES = [
  { value: "pilot", label: "Pilot" },
  { value: "pro", label: "Pro" },
] as const;
const CAP_BEHAVIORS = [
  { value: "warn", label: "Warn over cap" },
  { value: "block", label: "Block over cap" },
] as const;
const GUARDIAN_MODES = [
  { value: "off", label: "Off" },
  { value: "rules-only", label: "Rules only" },
  { value: "rules+ai", label: "Rules + AI" },
] as const;

/** A cap's typed text as cents: blank is uncapped; junk or a negative amount is refused. */
export function capFromField(text: string): number | null | undefined {
  if (text.trim() === "") return null;
  const dollars = Number(text);
  return Number.isFinite(dollars) && dollars >= 0 ? dollarsToCents(dollars) : undefined;
}

/** The threshold's typed text as cents: an empty field is 0; junk is refused. */
export function thresholdFromField(text: string): number | undefined {
  if (text.trim() === "") return 0;
  const dollars = Number(text);
  return Number.isFinite(dollars) ? dollarsToCents(dollars) : undefined;
}

type CentsPrefKey = Extract<
  ConductorPrefKey,
  "conductorCostThresholdCents" | "conductorSessionCapCents" | "conductorDailyCapCents"
>;

export function ConductorSettingsPanel() {
  const prefs = useConductorStore();
  const { saveError, handleChange } = useConductorPreferenceChange(GATEWAY_HTTP);
  /** Stores a dollar field's text read as cents; says whether the text was taken. */
  const commitCents =
    <K extends CentsPrefKey>(
      key: K,
      read: (text: string) => ConductorPrefsPayload[K] | undefined,
    ) =>
    (text: string) => {
      const cents = read(text);
      if (cents === undefined) return false;
      handleChange(key, cents);
      return true;
    };
  return (
    <div className="qv-conductor-settings">
      <Toggle
        label="Enable Cost Conductor"
        description="Show a pre-turn cost estimate and model suggestion before each AI response."
        checked={prefs.enabled}
        onChange={(value) => handleChange("conductorEnabled", value)}
      />
      <div className="qv-conductor-settings__block">
        <span className="qv-settings__caption">Display mode</span>
        <ChoiceGroup
          name="qv-conductor-mode"
          label="Cost Conductor display mode"
          choices={DISPLAY_MODES}
          value={prefs.mode}
          onChange={(value) => handleChange("conductorMode", value)}
        />
      </div>
      <Toggle
        label="Background estimation"
        description="Pre-compute estimates while you type so results appear instantly on send."
        checked={prefs.backgroundEstimation}
        onChange={(value) => handleChange("conductorBackgroundEstimation", value)}
      />
      <DollarField
        label="Cost alert threshold (USD)"
        hint="Show a warning when the estimated cost for a single turn exceeds this amount."
        cents={prefs.costThresholdCents}
        min={0.01}
        onCommit={commitCents("conductorCostThresholdCents", thresholdFromField)}
      />
      <Toggle
        label="Auto-detect mode"
        description="Let Quorvantel pick Pilot or Pro based on your recent approval rate."
        checked={prefs.autoDetectEnabled}
        onChange={(value) => handleChange("conductorAutoDetectEnabled", value)}
      />
      <fieldset className="qv-conductor-settings__group">
        <legend className="qv-settings__caption">Spend caps</legend>
        <DollarField
          label="Session cap (USD, blank = uncapped)"
          cents={prefs.sessionCapCents}
          min={0}
          onCommit={commitCents("conductorSessionCapCents", capFromField)}
        />
        <DollarField
          label="Daily cap (USD, blank = uncapped)"
          cents={prefs.dailyCapCents}
          min={0}
          onCommit={commitCents("conductorDailyCapCents", capFromField)}
        />
        <ChoiceGroup
          name="qv-conductor-cap-behavior"
          label="Behavior when cap is exceeded"
          choices={CAP_BEHAVIORS}
          value={prefs.hardCapBehavior}
          onChange={(value) => handleChange("conductorHardCapBehavior", value)}
        />
      </fieldset>
      <fieldset className="qv-conductor-settings__group">
        <legend className="qv-settings__caption">Guardian Auditor</legend>
        <ChoiceGroup
          name="qv-conductor-guardian-mode"
          label="Guardian mode"
          choices={GUARDIAN_MODES}
          value={prefs.guardianMode}
          onChange={(value) => handleChange("guardianMode", value)}
        />
        <Toggle
          label="Auto-deny high-risk tool calls"
          checked={prefs.guardianBlockHighRisk}
          onChange={(value) => handleChange("guardianBlockHighRisk", value)}
        />
      </fieldset>
      {saveError !== null && (
        <p className="qv-conductor-settings__error" role="alert">
          {saveError}
        </p>
      )}
    </div>
  );
}
