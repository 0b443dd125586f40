export { InputBar, SEND_FAILED_TEXT, type InputBarProps, type SendResult } from "./InputBar";
export { ModeSwitcher } from "./ModeSwitcher";
export { ComposerToolbar } from "./ComposerToolbar";
