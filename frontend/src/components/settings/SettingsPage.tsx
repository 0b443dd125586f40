import { useRef, type ReactNode } from "react";
import { GATEWAY_HTTP } from "../../config/build-constants";
import { updateUserLanguagePreference } from "../../lib/api/api-models";
import { useAuthStore } from "../../stores/auth-store";
import { ConductorSettingsPanel } from "../conductor/ConductorSettingsPanel";
import { UnavailablePanelsStrip } from "../frame/UnavailablePanelsStrip";
import { CustomModesPanel } from "../custom-modes/CustomModesPanel";
import { LanguagePicker } from "../LanguagePicker";
import { ProviderModelPicker } from "../ProviderModelPicker/ProviderModelPicker";
import { CapabilitySummary } from "../sidebar/CapabilitySummary";
import { RuntimeStatusBadge } from "../sidebar/RuntimeStatusBadge";
import { AboutBlock } from "./AboutBlock";
import { AccountHeader } from "./AccountHeader";
import { ByokPanel } from "./byok/ByokPanel";
import { PanelPlace } from "./PanelPlace";
import { SETTINGS_SECTIONS, type SettingsSectionId } from "./settings-sections";
import { ShortcutCheatSheet } from "./ShortcutCheatSheet";
import { SystemSnapshot } from "./SystemSnapshot";
import { useActiveSection } from "./use-active-section";
import { UsagePlanPanel } from "./UsagePlanPanel";
import "./Settings.css";

const SECTION_IDS = SETTINGS_SECTIONS.map((section) => section.id);

async function saveLanguage(locale: string): Promise<void> {
  const token = useAuthStore.getState().accessToken;
  if (token === null) return;
  await updateUserLanguagePreference(GATEWAY_HTTP, token, locale);
}

function sectionContent(id: SettingsSectionId): ReactNode {
  switch (id) {
    case "account":
      return (
        <>
          <AccountHeader />
          <hr className="qv-settings__divider" />
          <UsagePlanPanel />
        </>
      );
    case "models":
      return (
        <>
          <span className="qv-settings__caption">Selection</span>
          <ProviderModelPicker />
          <p className="qv-settings__note">
            Selection persists across sessions and surfaces. Same control as the chat header.
          </p>
          <hr className="qv-settings__divider" />
          <ByokPanel />
        </>
      );
    case "custom-modes":
      return <CustomModesPanel />;
    case "library":
      return <PanelPlace panel="library-settings" label="Library settings" />;
    case "language":
      return <LanguagePicker saveLanguage={saveLanguage} />;
    case "conductor":
      return <ConductorSettingsPanel />;
    case "shortcuts":
      return <ShortcutCheatSheet />;
    case "diagnostics":
      return (
        <div className="qv-settings__stack">
          <SystemSnapshot />
          <RuntimeStatusBadge />
          <CapabilitySummary />
          <UnavailablePanelsStrip />
        </div>
      );
    case "about":
      return <AboutBlock />;
  }
}

/** The settings view: nine sections in one scrolling page, with contents that follow it. */
export function SettingsPage() {
  const scrollArea = useRef<HTMLDivElement>(null);
  const { active, register, jumpTo } = useActiveSection(SECTION_IDS, "account", scrollArea);
  return (
    <div className="qv-settings" data-view="settings">
      <nav className="qv-settings__nav" aria-label="Settings sections">
        <h2 className="qv-settings__nav-title">Settings</h2>
        <ul>
          {SETTINGS_SECTIONS.map((section) => (
            <li key={section.id}>
              <button
                type="button"
                className="qv-settings__nav-entry"
                aria-current={active === section.id ? "page" : undefined}
                onClick={() => jumpTo(section.id)}
              >
                <span className="qv-settings__nav-label">{section.label}</span>
                <span className="qv-settings__nav-subtitle">{section.subtitle}</span>
              </button>
            </li>
          ))}
        </ul>
      </nav>
      <div className="qv-settings__scroll" ref={scrollArea}>
        <div className="qv-settings__content">
          <h1 className="qv-settings__title">Settings</h1>
          <p className="qv-settings__lead">
            Per-machine preferences. Other surfaces (VSCode, mobile) keep their own.
          </p>
          {SETTINGS_SECTIONS.map((section) => (
            <section
              key={section.id}
              id={section.id}
              ref={register(section.id)}
              className="qv-settings__section"
              aria-labelledby={`${section.id}-title`}
            >
              <h2 id={`${section.id}-title`} className="qv-settings__section-title">
                {section.title}
                {section.badge !== undefined && (
                  <span className="qv-settings__badge">{section.badge}</span>
                )}
              </h2>
              <p className="qv-settings__description">{section.description}</p>
              {sectionContent(section.id)}
            </section>
          ))}
        </div>
      </div>
    </div>
  );
}
