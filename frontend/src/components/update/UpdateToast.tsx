import { useEffect, useState } from "react";
import { pageUpdateStore, useUpdateStore } from "../../hooks/use-update-check";
import { hasUpdate, shouldShowToast } from "../../lib/update/update-store";
import { firstSentence } from "./update-text";

const TOAST_VISIBLE_MS = 10_000;

/** Announces a new version once (across restarts), for ten seconds or until dismissed. */
export function UpdateToast({ onView }: { onView: () => void }) {
  const manifest = useUpdateStore((state) => state.manifest);
  const eligible = useUpdateStore(hasUpdate);
  const firstShow = useUpdateStore(shouldShowToast);
  const [latched, setLatched] = useState<string | null>(null);
  const [hiddenVersion, setHiddenVersion] = useState<string | null>(null);
  const version = manifest?.version;

  // The first show latches the toast: it stays up after being recorded as shown.
  if (firstShow && version !== undefined && latched !== version) setLatched(version);

  useEffect(() => {
    if (firstShow) pageUpdateStore().getState().markToastShown();
  }, [firstShow, version]);

  useEffect(() => {
    if (latched === null) return;
    const timer = setTimeout(() => setHiddenVersion(latched), TOAST_VISIBLE_MS);
    return () => clearTimeout(timer);
  }, [latched]);

  const visible = (latched === version || firstShow) && eligible && hiddenVersion !== version;
  if (!visible || manifest === null) return null;
  return (
    <div className="qv-update-toast" role="status" aria-live="polite">
      <div className="qv-update-toast__head">
        <span className="qv-update-toast__mark" aria-hidden="true">
          ✦
        </span>
        <span className="qv-update-toast__title">{`Quorvantel ${manifest.version} available`}</span>
      </div>
      <p className="qv-update-toast__notes">{firstSentence(manifest.notes)}</p>
      <div className="qv-update-toast__actions">
        <button
          type="button"
          className="qv-button"
          onClick={() => setHiddenVersion(manifest.version)}
        >
          Dismiss
        </button>
        <button type="button" className="qv-button qv-button--primary" onClick={onView}>
          View update
        </button>
      </div>
    </div>
  );
}
