// The managed model picker's provider (the picker's provider store), which the BYOK panel opens
// on and compares with the active BYOK provider. The picker's store fills this place; until it
// is part of the page there is no managed choice to read.
export function useManagedPickerProvider(): string | null {
  return null;
}
