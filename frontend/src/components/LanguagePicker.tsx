import { useLingui } from "@lingui/react";
import { Trans, useLingui as useLinguiMacro } from "@lingui/react/macro";
import { useId, useState } from "react";
import { activateLocale } from "../i18n/catalog";
import {
  FEATURE_BETA_LOCALES,
  LOCALE_NATIVE_NAMES,
  TIER_1_LOCALES,
  TIER_2_LOCALES,
  type SupportedLocale,
} from "../i18n/locale-registry";
import { useAuthStore } from "../stores/auth-store";

const PICKABLE: readonly string[] = [...TIER_1_LOCALES, ...TIER_2_LOCALES];
const SHOWN: readonly SupportedLocale[] = FEATURE_BETA_LOCALES
  ? [...TIER_1_LOCALES, ...TIER_2_LOCALES]
  : TIER_1_LOCALES;

function pickable(locale: string | undefined): locale is SupportedLocale {
  return locale !== undefined && PICKABLE.includes(locale);
}

/**
 * The interface language of the settings page. Signed in, a change is saved on the account
 * through `saveLanguage` (the user-preferences request) before it is activated.
 */
export function LanguagePicker({
  saveLanguage,
}: {
  saveLanguage: (locale: string) => Promise<void>;
}) {
  const { t } = useLinguiMacro();
  const { i18n } = useLingui();
  const id = useId();
  const userLanguage = useAuthStore((state) => state.user?.language);
  const [selected, setSelected] = useState<string>(() =>
    pickable(userLanguage) ? userLanguage : pickable(i18n.locale) ? i18n.locale : "en",
  );
  const [saving, setSaving] = useState(false);
  const [failed, setFailed] = useState(false);

  // The account's language changed elsewhere (another client, a restore): follow it.
  const [seenLanguage, setSeenLanguage] = useState(userLanguage);
  if (userLanguage !== seenLanguage) {
    setSeenLanguage(userLanguage);
    if (pickable(userLanguage)) setSelected(userLanguage);
  }

  const change = async (locale: string) => {
    setSelected(locale);
    setFailed(false);
    const { accessToken, user, setSession } = useAuthStore.getState();
    if (accessToken === null || user === null) {
      await activateLocale(locale);
      return;
    }
    setSaving(true);
    try {
      await saveLanguage(locale);
      setSession({ accessToken, user: { ...user, language: locale } });
      await activateLocale(locale);
    } catch (error) {
      console.warn("failed to update user language preference", error);
      setFailed(true);
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="qv-language-picker">
      <label htmlFor={id}>{t`Interface language`}</label>
      <select
        id={id}
        value={selected}
        disabled={saving}
        onChange={(event) => void change(event.target.value)}
      >
        {SHOWN.map((locale) => (
          <option key={locale} value={locale}>
            {LOCALE_NATIVE_NAMES[locale]}
          </option>
        ))}
      </select>
      {failed && (
        <p className="qv-language-picker__error" role="alert">
          <Trans>Could not save language preference. Try again.</Trans>
        </p>
      )}
      <p className="qv-language-picker__help">
        <Trans>
          Applies to Quorvantel UI on this device and follows you to other surfaces signed in to the
          same account.
        </Trans>
      </p>
    </div>
  );
}
