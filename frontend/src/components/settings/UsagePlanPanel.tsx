import { useLingui } from "@lingui/react";
import { useState } from "react";
import { GATEWAY_HTTP } from "../../config/build-constants";
import { useAuth } from "../../hooks/use-auth";
import { useUsageSummary } from "../../hooks/use-usage-summary";
import {
  DASHBOARD_PLANS_PATH,
  dashboardPage,
  openWebAddress,
  portalTarget,
} from "../../lib/billing/dashboard";
import {
  countOf,
  formatCount,
  isFreePlan,
  planCodeOf,
  planNameOf,
  planPriceText,
  renewalDate,
  tokenShare,
} from "./plan-figures";
import { fetchBillingPortalUrl } from "../../gateway/usage-api";

/** "Manage subscription": the gateway's portal, else the dashboard's billing page. */
async function billingAddress(): Promise<string> {
  try {
    return portalTarget((await fetchBillingPortalUrl(GATEWAY_HTTP)).url);
  } catch {
    // No portal from the gateway: the dashboard's billing page instead.
    return portalTarget("");
  }
}

function Figure({ label, value, hint }: { label: string; value: string; hint?: string }) {
  return (
    <div className="qv-usage__figure">
      <span className="qv-usage__label">{label}</span>
      <span className="qv-usage__value">{value}</span>
      {hint !== undefined && <span className="qv-usage__hint">{hint}</span>}
    </div>
  );
}

/** The account's plan, this period's usage and the way to the billing pages. */
export function UsagePlanPanel() {
  const { user } = useAuth();
  const { i18n } = useLingui();
  const locale = i18n.locale || undefined;
  const { summary, loading, error, reload } = useUsageSummary();
  const [opening, setOpening] = useState(false);

  if (user === null) {
    return <p className="qv-usage__signed-out">Sign in to view your plan and usage.</p>;
  }

  const code = planCodeOf(summary, user);
  const free = isFreePlan(code);
  const renews = renewalDate(summary?.period?.end, locale);
  const pending = loading && summary === undefined;
  const count = (value: unknown) => (pending ? "…" : formatCount(countOf(value), locale));
  const dailyCap = summary?.limits?.aiRequestsPerDay;
  const share = tokenShare(summary);

  const open = (address: () => Promise<string>) => {
    setOpening(true);
    address()
      .then(openWebAddress)
      .catch((error: unknown) => console.warn("opening the billing page failed", error))
      .finally(() => setOpening(false));
  };

  return (
    <div className="qv-usage" aria-busy={loading}>
      <div className="qv-usage__header">
        <div>
          <span className="qv-usage__caption">Current plan</span>
          <div className="qv-usage__plan">{planNameOf(summary, code)}</div>
          {renews !== null && <div className="qv-usage__renews">Renews {renews}</div>}
        </div>
        <button
          type="button"
          className="qv-button"
          disabled={opening}
          onClick={() =>
            open(
              free
                ? () => Promise.resolve(dashboardPage(DASHBOARD_PLANS_PATH))
                : () => billingAddress(),
            )
          }
        >
          {opening ? "Opening…" : free ? "Upgrade plan" : "Manage subscription"}
        </button>
      </div>
      {error !== null && (
        <div className="qv-usage__error" role="alert">
          {error}{" "}
          <button type="button" className="qv-link-button" onClick={reload}>
            Retry
          </button>
        </div>
      )}
      <div className="qv-usage__grid">
        <Figure
          label="AI requests (period)"
          value={count(summary?.usage?.aiRequests)}
          {...(typeof dailyCap === "number" &&
            Number.isFinite(dailyCap) &&
            dailyCap > 0 && { hint: `${formatCount(dailyCap, locale)}/day cap` })}
        />
        <Figure
          label="Plan price"
          value={pending ? "…" : planPriceText(summary?.plan, code, locale)}
        />
        <Figure label="Tokens in" value={count(summary?.usage?.tokensIn)} />
        <Figure label="Tokens out" value={count(summary?.usage?.tokensOut)} />
      </div>
      {share !== null && (
        <div className="qv-usage__tokens">
          <div className="qv-usage__tokens-head">
            <span>Tokens used (in + out)</span>
            <span>{Math.round(share.percent)}%</span>
          </div>
          <div
            className="qv-usage__bar"
            role="progressbar"
            aria-label="Tokens used (in + out)"
            aria-valuenow={Math.round(share.percent)}
            aria-valuemin={0}
            aria-valuemax={100}
          >
            <div
              className={`qv-usage__bar-fill qv-usage__bar-fill--${share.tone}`}
              style={{ width: `${share.percent}%` }}
            />
          </div>
        </div>
      )}
      <button type="button" className="qv-button" disabled={loading} onClick={reload}>
        {loading ? "Refreshing…" : "Refresh"}
      </button>
    </div>
  );
}
