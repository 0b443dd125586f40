import { getRegistrationPhonePlaceholder, REGISTRATION_COUNTRIES } from "@quorvantel/shared";
import { getUiLocaleOptions, resolveAccountUiLocale } from "../../i18n/locale-registry";

const ACCOUNT_LANGUAGES = getUiLocaleOptions({ tier: "account" });

export interface SignUpFieldValues {
  name: string;
  phoneNumber: string;
  countryCode: string;
  language: string;
}

/** The fields only the sign-up mode asks for: name, mobile number, country and app language. */
export function SignUpFields({
  values,
  disabled,
  onChange,
}: {
  values: SignUpFieldValues;
  disabled: boolean;
  onChange: (change: Partial<SignUpFieldValues>) => void;
}) {
  return (
    <>
      <label className="qv-login__field">
        <span>Name</span>
        <input
          required
          autoComplete="name"
          value={values.name}
          disabled={disabled}
          onChange={(event) => onChange({ name: event.target.value })}
        />
      </label>
      <label className="qv-login__field">
        <span>Mobile number</span>
        <input
          type="tel"
          required
          autoComplete="tel"
          placeholder={getRegistrationPhonePlaceholder(values.countryCode)}
          value={values.phoneNumber}
          disabled={disabled}
          onChange={(event) => onChange({ phoneNumber: event.target.value })}
        />
      </label>
      <label className="qv-login__field">
        <span>Country</span>
        <select
          value={values.countryCode}
          disabled={disabled}
          onChange={(event) => onChange({ countryCode: event.target.value })}
        >
          {REGISTRATION_COUNTRIES.map((country) => (
            <option key={country.code} value={country.code}>
              {country.label}
            </option>
          ))}
        </select>
      </label>
      <label className="qv-login__field">
        <span>App language</span>
        <select
          value={values.language}
          disabled={disabled}
          onChange={(event) => onChange({ language: resolveAccountUiLocale(event.target.value) })}
        >
          {ACCOUNT_LANGUAGES.map((entry) => (
            <option key={entry.locale} value={entry.locale}>
              {`${entry.nativeName} · ${entry.englishName}`}
            </option>
          ))}
        </select>
        <small className="qv-login__note">
          Used for the Quorvantel interface; AI replies follow this language by default.
        </small>
      </label>
    </>
  );
}
