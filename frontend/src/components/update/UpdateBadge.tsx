import { hasUpdate } from "../../lib/update/update-store";
import { useUpdateStore } from "../../hooks/use-update-check";
import { Icon } from "../icons";
import { LabelledButton } from "../LabelledButton";

/** The top-right badge, shown while a newer version is available and not skipped. */
export function UpdateBadge({ onClick }: { onClick: () => void }) {
  const available = useUpdateStore(hasUpdate);
  const version = useUpdateStore((state) => state.manifest?.version);
  if (!available || version === undefined) return null;
  return (
    <LabelledButton
      label={`Update available — v${version}`}
      className="qv-update-badge"
      onClick={onClick}
    >
      <Icon name="download" />
      <span className="qv-update-badge__dot" aria-hidden="true" />
    </LabelledButton>
  );
}
