// The row above the input bar: the mode switcher at the left; the model picker and the context
// badge at the right.
import { ConversationContextBadge } from "../context/ConversationContextBadge";
import { ProviderModelPicker } from "../ProviderModelPicker/ProviderModelPicker";
import { ModeSwitcher } from "./ModeSwitcher";
import "./composer.css";

export function ComposerToolbar() {
  return (
    <div className="qv-composer-toolbar">
      <ModeSwitcher />
      <div className="qv-composer-toolbar__right">
        <ProviderModelPicker />
        <ConversationContextBadge />
      </div>
    </div>
  );
}
