import { pageUpdateStore, useUpdateStore } from "../../hooks/use-update-check";
import { usePlatformKey } from "../../hooks/use-platform-key";
import { openExternal } from "../../lib/system";
import { Modal } from "../frame/Modal";
import { formatReleaseDate } from "./update-text";

/** The release notes of the available version and the installer download for this platform. */
export function UpdateModal({ open, onClose }: { open: boolean; onClose: () => void }) {
  const manifest = useUpdateStore((state) => state.manifest);
  const currentVersion = useUpdateStore((state) => state.currentVersion);
  const platformKey = usePlatformKey();
  if (!open || manifest === null) return null;

  const entry = platformKey === undefined ? undefined : manifest.platforms[platformKey];
  const skip = () => {
    pageUpdateStore().getState().skipVersion(manifest.version);
    onClose();
  };
  const download = () => {
    if (entry === undefined) return;
    // A failure of the opener leaves the dialog open.
    openExternal(entry.url).then(onClose, () => undefined);
  };

  return (
    <Modal title="Update available" onClose={onClose} className="qv-update-modal">
      <p className="qv-update-modal__versions">{`Quorvantel ${currentVersion} → ${manifest.version}`}</p>
      <p className="qv-update-modal__date">{`Released ${formatReleaseDate(manifest.pub_date)}`}</p>
      <div className="qv-update-modal__notes">
        {manifest.notes === "" ? <em>No release notes provided.</em> : manifest.notes}
      </div>
      {entry === undefined && (
        <p className="qv-update-modal__warning" role="alert">
          {`No installer available for your platform yet (${platformKey ?? "unknown"}).`}
        </p>
      )}
      <div className="qv-modal__actions">
        <button type="button" className="qv-button" onClick={skip}>
          Skip this version
        </button>
        <button type="button" className="qv-button" onClick={onClose}>
          Remind me later
        </button>
        <button
          type="button"
          className="qv-button qv-button--primary"
          disabled={entry === undefined}
          onClick={download}
        >
          Download
        </button>
      </div>
    </Modal>
  );
}
