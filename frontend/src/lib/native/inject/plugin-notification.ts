// eslint-disable-next-line @typescript-eslint/triple-slash-reference
/// <reference path="../bridge-types.d.ts" />
// The notification plugin's page script: the page's standard Notification object shows its
// notifications through the plugin (the desktop's notification service). Injected after the
// bridge; a classic script.

(() => {
  const found = window.__QV_NATIVE__;
  if (found === undefined) {
    return;
  }
  const bridge: QvNativeBridge = found;
  let permission: NotificationPermission = "default";
  const remember = (answer: unknown): NotificationPermission => {
    permission = answer === "granted" || answer === "denied" ? answer : "default";
    return permission;
  };
  bridge
    .invoke("plugin:notification|permission_state")
    .then(remember)
    // Unknown until the core answers; asking again happens on the next request.
    .catch(() => undefined);

  type Handler = ((this: NativeNotification, event: Event) => unknown) | null;

  class NativeNotification extends EventTarget {
    static get permission(): NotificationPermission {
      return permission;
    }

    static requestPermission(
      callback?: (permission: NotificationPermission) => void,
    ): Promise<NotificationPermission> {
      return bridge.invoke("plugin:notification|request_permission").then((answer) => {
        const granted = remember(answer);
        callback?.(granted);
        return granted;
      });
    }

    readonly title: string;
    readonly body: string;
    readonly tag: string;
    readonly icon: string;
    readonly data: unknown;
    onclick: Handler = null;
    onclose: Handler = null;
    onerror: Handler = null;
    onshow: Handler = null;

    constructor(title: string, options: NotificationOptions = {}) {
      super();
      this.title = title;
      this.body = options.body ?? "";
      this.tag = options.tag ?? "";
      this.icon = options.icon ?? "";
      this.data = options.data ?? null;
      bridge.invoke("plugin:notification|notify", { title: this.title, body: this.body }).then(
        () => this.#fire("show", this.onshow),
        (error: unknown) => {
          console.error("notification: the desktop did not show it", error);
          this.#fire("error", this.onerror);
        },
      );
    }

    close(): void {
      // Nothing to do: the notification service closes its notifications itself.
    }

    #fire(type: string, handler: Handler): void {
      const event = new Event(type);
      handler?.call(this, event);
      this.dispatchEvent(event);
    }
  }

  Object.defineProperty(window, "Notification", {
    value: NativeNotification,
    writable: true,
    configurable: true,
    enumerable: false,
  });
})();
