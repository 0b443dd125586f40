import { useEffect, useState } from "react";
import { fetchPlatformKey } from "../lib/system";

/** The build's platform key, asked once per mounted component; undefined until known or on failure. */
export function usePlatformKey(): string | undefined {
  const [key, setKey] = useState<string>();
  useEffect(() => {
    let active = true;
    void fetchPlatformKey().then((answer) => {
      if (active) setKey(answer);
    });
    return () => {
      active = false;
    };
  }, []);
  return key;
}
