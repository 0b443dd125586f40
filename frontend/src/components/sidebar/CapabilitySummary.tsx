import { getDesktopStandaloneSupportedToolNames } from "@quorvantel/shared";
import { capabilityLabel } from "../../lib/labels";
import { useCapabilityStore, type FeatureProjection } from "../../stores/capability-store";

export type CapabilityBucket = "active" | "on-plan" | "off-desktop";

const TOOLTIPS: Record<CapabilityBucket, string> = {
  active: "Active on this Desktop session",
  "on-plan": "Allowed by your plan but not negotiated for Desktop",
  "off-desktop": "Not available on Desktop",
};

/** Every capability the plan's role names, sorted, in the bucket the session puts it in. */
export function capabilityBuckets(
  features: Pick<FeatureProjection, "role" | "client">,
): Record<CapabilityBucket, string[]> {
  const buckets: Record<CapabilityBucket, string[]> = {
    active: [],
    "on-plan": [],
    "off-desktop": [],
  };
  for (const key of Object.keys(features.role).sort()) {
    if (features.client[key] === true) buckets.active.push(key);
    else if (features.role[key] === true) buckets["on-plan"].push(key);
    else buckets["off-desktop"].push(key);
  }
  return buckets;
}

function Group({
  title,
  bucket,
  keys,
  empty,
}: {
  title: string;
  bucket: CapabilityBucket;
  keys: string[];
  empty?: string;
}) {
  return (
    <div className="qv-capabilities__group">
      <h4>{title}</h4>
      {keys.length === 0 && empty !== undefined ? (
        <p className="qv-capabilities__empty">{empty}</p>
      ) : (
        <ul>
          {keys.map((key) => (
            <li
              key={key}
              title={TOOLTIPS[bucket]}
              className={bucket === "off-desktop" ? "qv-capabilities__struck" : undefined}
            >
              {capabilityLabel(key)}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function Note({ text }: { text: string }) {
  return (
    <section className="qv-status-panel qv-capabilities" aria-label="Capabilities">
      <h3 className="qv-status-panel__title">Capabilities</h3>
      <p className="qv-capabilities__empty">{text}</p>
    </section>
  );
}

/** What the gateway's handshake grants this desktop, as the settings page shows it. */
export function CapabilitySummary() {
  const hydrated = useCapabilityStore((state) => state.hydrated);
  const features = useCapabilityStore((state) => state.features);
  if (!hydrated) return <Note text="Waiting for capability handshake…" />;
  const buckets = capabilityBuckets(features);
  const inactive = buckets["on-plan"].length + buckets["off-desktop"].length;
  if (buckets.active.length + inactive === 0) {
    return <Note text="No capabilities reported by gateway." />;
  }
  return (
    <section className="qv-status-panel qv-capabilities" aria-label="Capabilities">
      <header className="qv-status-panel__header">
        <h3 className="qv-status-panel__title">Capabilities</h3>
        <span className="qv-status-panel__side">
          {buckets.active.length} active · {inactive} inactive
        </span>
      </header>
      <Group
        title="Active on Desktop"
        bucket="active"
        keys={buckets.active}
        empty="No capabilities active yet."
      />
      {buckets["on-plan"].length > 0 && (
        <Group title="On your plan · not on Desktop" bucket="on-plan" keys={buckets["on-plan"]} />
      )}
      {buckets["off-desktop"].length > 0 && (
        <Group title="Unsupported on Desktop" bucket="off-desktop" keys={buckets["off-desktop"]} />
      )}
      <div className="qv-capabilities__tools">
        <strong>Agent tool support</strong>
        <p>{getDesktopStandaloneSupportedToolNames().length} local tools wired</p>
        <p>
          Desktop agent mode currently exposes local file edits, search, directory helpers, terminal
          execution, git, preview, browser automation, and MCP runtime operations from the shared
          tool matrix.
        </p>
      </div>
    </section>
  );
}
