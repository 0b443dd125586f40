// The managed model picker's provider, which the BYOK panel opens on and compares with the
// active BYOK provider.
import { useProviderStore } from "../../../stores/provider-store";

export function useManagedPickerProvider(): string | null {
  return useProviderStore((state) => state.selectedProvider);
}
