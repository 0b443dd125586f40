// The page side of the shell's notification plugin: notifications through the desktop's
// notification service. (The page's standard Notification object goes there too.)
//
// Native commands called:
//   "plugin:notification|notify" {title, body?} -> null once the desktop took it.
//   "plugin:notification|is_permission_granted" {} -> boolean.
//   "plugin:notification|request_permission" {} -> "granted" | "denied" | "default".
import { invoke } from "./core";

export interface NotificationContent {
  title: string;
  body?: string;
}

export function isPermissionGranted(): Promise<boolean> {
  return invoke<boolean>("plugin:notification|is_permission_granted");
}

export function requestPermission(): Promise<NotificationPermission> {
  return invoke<NotificationPermission>("plugin:notification|request_permission");
}

/** Shows a desktop notification; rejects with the service's error text. */
export async function sendNotification(content: NotificationContent): Promise<void> {
  await invoke("plugin:notification|notify", { title: content.title, body: content.body });
}
