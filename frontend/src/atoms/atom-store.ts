import { createStore } from "jotai";

/** The page's one atom store (the streaming cells of the chat live in it). */
export const pageAtomStore = createStore();
