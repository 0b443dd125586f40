import type { StartupAuth } from "./startup";

/**
 * The sign-in operations of the start-up sequence. The page has no sign-in operations yet, so
 * there is no launch callback to complete and no session to restore: the user starts signed out.
 */
export const startupAuth: StartupAuth | null = null;
