// The row above the input bar: the mode switcher at the left; the model picker and the context
// badge at the right.
import { ProviderModelPicker } from "../ProviderModelPicker/ProviderModelPicker";
import { ModeSwitcher } from "./ModeSwitcher";
import "./composer.css";

export function ComposerToolbar() {
  return (
    <div className="qv-composer-toolbar">
      <ModeSwitcher />
      <div className="qv-composer-toolbar__right">
        <ProviderModelPicker />
        {/* The context badge takes its place here. */}
        <span className="qv-composer-toolbar__place" data-place="context-badge" />
      </div>
    </div>
  );
}
