// What the composer shows of modules that are not part of the page yet. Each place stays empty
// until its owner fills it; nothing here is made up.
import type { SkillCatalogueEntry } from "../../lib/skill-slugs";

export interface InstalledSkills {
  /** The library's catalogue, in its order. */
  entries: readonly SkillCatalogueEntry[];
  /** Ids of the catalogue entries installed on this machine. */
  installedIds: readonly string[];
}

const NO_SKILLS: InstalledSkills = { entries: [], installedIds: [] };

/** The skills the "/" picker offers: the library store's, once the library view exists. */
export function useInstalledSkills(): InstalledSkills {
  return NO_SKILLS;
}
