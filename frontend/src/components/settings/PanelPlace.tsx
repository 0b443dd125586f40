/**
 * Where a settings panel of its own module appears. It holds nothing until that panel is part
 * of the page; the section around it is already there.
 */
export function PanelPlace({ panel, label }: { panel: string; label: string }) {
  return <div className="qv-panel-place" data-panel-place={panel} aria-label={label} />;
}
