import { completePendingOAuthCallback, rehydrate } from "../gateway/auth-session";
import type { StartupAuth } from "./startup";

/** The sign-in operations of the start-up sequence. */
export const startupAuth: StartupAuth | null = { completePendingOAuthCallback, rehydrate };
