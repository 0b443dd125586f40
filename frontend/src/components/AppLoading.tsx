import { StatusDot } from "@quorvantel/shared-ui";
import "./AppLoading.css";

/** What the window shows until the app has started. */
export function AppLoading() {
  return (
    <main className="qv-app-loading" aria-busy="true">
      <h1 className="qv-app-loading__name">Quorvantel</h1>
      <p className="qv-app-loading__status" role="status">
        <StatusDot tone="wait" />
        Starting…
      </p>
    </main>
  );
}
