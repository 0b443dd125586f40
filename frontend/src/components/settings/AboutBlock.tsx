import { APP_VERSION, GATEWAY_HTTP, IS_DEV_GATEWAY } from "../../config/build-constants";

/** Build facts for a bug report. */
export function AboutBlock() {
  const rows = [
    ["Version", APP_VERSION],
    ["Gateway", GATEWAY_HTTP],
    ["Build", IS_DEV_GATEWAY ? "Dev (override gateway)" : "Production"],
  ] as const;
  return (
    <dl className="qv-about">
      {rows.map(([label, value]) => (
        <div key={label} className="qv-about__row">
          <dt>{label}</dt>
          <dd className="qv-about__value">{value}</dd>
        </div>
      ))}
    </dl>
  );
}
