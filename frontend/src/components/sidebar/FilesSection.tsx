import { useState } from "react";
import { SectionHeader } from "./SectionHeader";
import { WorkspaceTree } from "./WorkspaceTree";

export function FilesSection() {
  const [open, setOpen] = useState(true);
  return (
    <section className="qv-sidebar__section qv-sidebar__section--files" aria-label="Files">
      <SectionHeader title="Files" open={open} onToggle={() => setOpen(!open)} />
      {open && <WorkspaceTree />}
    </section>
  );
}
