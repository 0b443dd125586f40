// The row above the input bar: the mode switcher at the left; the model picker and the context
// badge at the right.
import { ModeSwitcher } from "./ModeSwitcher";
import "./composer.css";

export function ComposerToolbar() {
  return (
    <div className="qv-composer-toolbar">
      <ModeSwitcher />
      <div className="qv-composer-toolbar__right">
        {/* The model picker and the context badge take their places here. */}
        <span className="qv-composer-toolbar__place" data-place="model-picker" />
        <span className="qv-composer-toolbar__place" data-place="context-badge" />
      </div>
    </div>
  );
}
