import { ViewPlace } from "../components/ViewPlace";

/** The root of the "mobile-preview" window. */
export function MobilePreviewRoot() {
  return (
    <main className="qv-mobile-preview-root" data-root="mobile-preview">
      <ViewPlace view="mobile-preview" label="Mobile preview" />
    </main>
  );
}
