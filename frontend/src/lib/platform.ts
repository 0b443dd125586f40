// The platform attribute of the root element: the style sheet reserves the title-bar band on
// "macos" only.

export type PagePlatform = "macos" | "windows" | "linux" | "other";

/** Apple platforms by the browser's platform string. */
export function isApplePlatform(platform: string): boolean {
  return /mac|iphone|ipad|ipod/i.test(platform);
}

export function detectPlatform(platform: string): PagePlatform {
  if (isApplePlatform(platform)) return "macos";
  if (/win/i.test(platform)) return "windows";
  if (/linux/i.test(platform)) return "linux";
  return "other";
}

/** The browser's platform string: the user-agent data's platform, else the navigator's. */
export function browserPlatform(): string {
  const withData = navigator as Navigator & { userAgentData?: { platform?: string } };
  return withData.userAgentData?.platform ?? navigator.platform;
}

export function setPlatformAttribute(): void {
  document.documentElement.setAttribute("data-platform", detectPlatform(browserPlatform()));
}

/** Height of the window-dragging band under the title bar. */
export function titleBarInset(): number {
  return detectPlatform(browserPlatform()) === "macos" ? 28 : 0;
}
