import { useEffect } from "react";
import { openExternal } from "../../lib/system";
import { useUIStore } from "../../stores/ui-store";
import { Icon } from "../icons";
import { LabelledButton } from "../LabelledButton";
import { Modal } from "./Modal";

export const MOBILE_PROMO_SEEN_KEY = "ui.mobilePromoSeen";
const APP_STORE_URL = "https://apps.apple.com/app/quorvantel-mobile/id6740000000";
const GOOGLE_PLAY_URL = "https://play.google.com/store/apps/details?id=com.quorvantel.mobile";

const FEATURES = [
  "Monitor AI sessions in real-time",
  "Send instructions from your phone",
  "Approve or reject tool executions",
  "Push notifications for builds & errors",
  "Terminal output with ANSI color support",
];

function promoSeen(): boolean {
  try {
    return localStorage.getItem(MOBILE_PROMO_SEEN_KEY) === "1";
  } catch {
    // Unreadable storage: the promotion counts as not seen.
    return false;
  }
}

export function markMobilePromoSeen(): void {
  try {
    localStorage.setItem(MOBILE_PROMO_SEEN_KEY, "1");
  } catch {
    // Unwritable storage: the marker simply shows again next time.
  }
}

function openStoreListing(url: string): void {
  openExternal(url).catch(() => window.open(url, "_blank", "noopener,noreferrer"));
}

/** The companion-app button of the frame's top-right cluster. */
export function MobilePromoBadge() {
  const openMobilePromo = useUIStore((state) => state.openMobilePromo);
  useUIStore((state) => state.mobilePromoOpen);
  return (
    <LabelledButton
      label="Get Quorvantel Mobile App"
      className="qv-icon-button qv-icon-button--28"
      onClick={openMobilePromo}
    >
      <Icon name="phone" />
      {!promoSeen() && (
        <span className="qv-promo-marker" aria-hidden="true">
          ?
        </span>
      )}
    </LabelledButton>
  );
}

function StoreButton({ url, small, large }: { url: string; small: string; large: string }) {
  return (
    <button type="button" className="qv-store-button" onClick={() => openStoreListing(url)}>
      <span className="qv-store-button__small">{small}</span>
      <span className="qv-store-button__large">{large}</span>
    </button>
  );
}

function MobilePromoContent() {
  useEffect(markMobilePromoSeen, []);
  return (
    <div className="qv-mobile-promo">
      <Icon name="phone" className="qv-mobile-promo__icon" />
      <p className="qv-mobile-promo__lead">Your AI coding sessions, in your pocket.</p>
      <p>
        Start a coding session on Desktop, continue managing it from your phone. Monitor progress,
        send instructions, approve tool executions, and get push notifications — all from iOS or
        Android.
      </p>
      <ul className="qv-mobile-promo__features">
        {FEATURES.map((feature) => (
          <li key={feature}>
            <Icon name="check" /> {feature}
          </li>
        ))}
      </ul>
      <div className="qv-mobile-promo__stores">
        <StoreButton url={APP_STORE_URL} small="Download on the" large="App Store" />
        <StoreButton url={GOOGLE_PLAY_URL} small="Get it on" large="Google Play" />
      </div>
      <p className="qv-mobile-promo__search">
        Or search &quot;Quorvantel&quot; on the App Store / Google Play
      </p>
    </div>
  );
}

/** The companion-app dialog; opening it marks the promotion seen for good. */
export function MobilePromoModal() {
  const open = useUIStore((state) => state.mobilePromoOpen);
  const closeMobilePromo = useUIStore((state) => state.closeMobilePromo);
  if (!open) return null;
  return (
    <Modal title="Quorvantel Mobile" onClose={closeMobilePromo} closeOnEscape>
      <MobilePromoContent />
    </Modal>
  );
}
