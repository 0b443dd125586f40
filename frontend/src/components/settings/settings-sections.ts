// The settings page's sections, in page order: the table of contents' two lines and the
// section's own heading. The id is also the section element's DOM id.

export type SettingsSectionId =
  | "account"
  | "models"
  | "custom-modes"
  | "library"
  | "language"
  | "conductor"
  | "shortcuts"
  | "diagnostics"
  | "about";

export interface SettingsSection {
  id: SettingsSectionId;
  label: string;
  subtitle: string;
  title: string;
  description: string;
  /** A small badge beside the title. */
  badge?: string;
}

export const SETTINGS_SECTIONS: readonly SettingsSection[] = [
  {
    id: "account",
    label: "Account",
    subtitle: "Profile, plan & usage",
    title: "Account",
    description: "Your Quorvantel identity, plan, and current usage on this Desktop install.",
  },
  {
    id: "models",
    label: "AI Models",
    subtitle: "Active provider & model",
    title: "AI Models",
    description: "Which provider and model handle your prompts. Optionally bring your own key.",
  },
  {
    id: "custom-modes",
    label: "Custom Modes",
    subtitle: "Behavior overrides",
    title: "Custom Modes",
    description:
      "Behavior overrides applied on top of Chat and Agent. Used to live inline in the composer — moved here so the chat surface stays focused.",
  },
  {
    id: "library",
    label: "Library",
    subtitle: "Skills & install targets",
    title: "Library",
    description: "Default install targets and skill update behavior.",
  },
  {
    id: "language",
    label: "Language",
    subtitle: "Interface language",
    title: "Language",
    description:
      "Pick the interface language for Quorvantel. Your selection syncs across surfaces (Desktop, VSCode, mobile) tied to the same account.",
  },
  {
    id: "conductor",
    label: "Cost Conductor",
    subtitle: "Pre-turn cost estimation",
    title: "Cost Conductor",
    badge: "beta",
    description:
      "Pre-turn AI cost estimate and model suggestion. Off by default during beta. Settings are local to this device.",
  },
  {
    id: "shortcuts",
    label: "Keyboard",
    subtitle: "Shortcuts cheatsheet",
    title: "Keyboard",
    description: "Every shortcut wired into Desktop. macOS uses ⌘, Windows/Linux use Ctrl.",
  },
  {
    id: "diagnostics",
    label: "Diagnostics",
    subtitle: "Runtime & capabilities",
    title: "Diagnostics",
    description: "What's live on this Desktop session right now.",
  },
  {
    id: "about",
    label: "About",
    subtitle: "Version & build info",
    title: "About",
    description: "Build info you can paste into a bug report.",
  },
];
