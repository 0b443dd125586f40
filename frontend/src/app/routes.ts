export const MOBILE_PREVIEW_PATH = "/mobile-preview";

/** The second window's path ("/mobile-preview", trailing slashes ignored). */
export function isMobilePreviewPath(pathname: string): boolean {
  return pathname.replace(/\/+$/, "") === MOBILE_PREVIEW_PATH;
}
