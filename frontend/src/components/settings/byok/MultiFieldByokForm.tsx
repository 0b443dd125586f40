import type { MultiFieldByokConfig, MultiFieldByokProvider } from "@quorvantel/shared";
import { useId, useState } from "react";
import type { ByokProviderConfig } from "../../../stores/byok-store";
import { storedPlaceholder } from "./ByokKeyField";
import {
  buildCredential,
  credentialComplete,
  CREDENTIAL_FIELDS,
  initialCredentialValues,
  withoutSecrets,
} from "./multi-field-credentials";

/** A credential of several fields; its secrets are sent once and emptied after every attempt. */
export function MultiFieldByokForm({
  provider,
  label,
  config,
  disabled,
  busy,
  onSave,
}: {
  provider: MultiFieldByokProvider;
  label: string;
  config: ByokProviderConfig | undefined;
  disabled: boolean;
  busy: boolean;
  onSave: (credential: MultiFieldByokConfig) => Promise<void>;
}) {
  const id = useId();
  const [values, setValues] = useState(() => initialCredentialValues(provider));
  const hasKey = config?.hasKey === true;
  const masked = config?.masked;

  const save = async () => {
    try {
      await onSave(buildCredential(provider, values));
    } finally {
      setValues((current) => withoutSecrets(provider, current));
    }
  };

  return (
    <form
      className="qv-byok__block"
      aria-label={`Configuration for ${label}`}
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <span className="qv-settings__caption">Configuration for {label}</span>
      {CREDENTIAL_FIELDS[provider].map((field) => (
        <div key={field.name} className="qv-byok__field">
          <label htmlFor={`${id}-${field.name}`} className="qv-byok__label">
            {field.label}
          </label>
          <input
            id={`${id}-${field.name}`}
            type={field.kind}
            className="qv-input"
            autoComplete="off"
            spellCheck={false}
            disabled={disabled}
            placeholder={
              field.kind === "password" && hasKey && field.required
                ? storedPlaceholder(masked)
                : field.placeholder
            }
            value={values[field.name] ?? ""}
            onChange={(event) => setValues({ ...values, [field.name]: event.target.value })}
          />
        </div>
      ))}
      <button
        type="submit"
        className="qv-button qv-button--primary"
        disabled={disabled || busy || !credentialComplete(provider, values)}
      >
        {busy ? "Saving…" : hasKey ? "Replace config" : "Save config"}
      </button>
      <p className="qv-settings__note">
        {hasKey
          ? `Configured${masked !== undefined ? ` · ${masked}` : ""} · secrets stored encrypted on the gateway.`
          : "Secrets are sent once on save and stored encrypted on the gateway."}
      </p>
    </form>
  );
}
