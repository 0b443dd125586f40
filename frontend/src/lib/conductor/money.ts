// The conductor's money texts: cap amounts in cents, estimates and savings in dollars.

/** A cap amount: "—" when uncapped, "$1.00" from 100 cents on, "99¢" below. */
export function formatCapCents(cents: number | null): string {
  if (cents === null) return "—";
  return cents >= 100 ? `$${(cents / 100).toFixed(2)}` : `${String(cents)}¢`;
}

/** An estimate's dollars with three decimals, without the sign: "0.012". */
export function formatEstimateUsd(usd: number): string {
  return usd.toFixed(3);
}

/** A saving: "$0.00" below one cent (losses included), else dollars with two decimals. */
export function formatSavingsUsd(usd: number): string {
  return usd < 0.01 ? "$0.00" : `$${usd.toFixed(2)}`;
}

/** Whether an estimate in dollars is above a threshold in cents (equal is not above). */
export function isOverThreshold(usd: number, thresholdCents: number): boolean {
  return usd * 100 > thresholdCents;
}

/** A typed dollar amount as whole cents: 12.345 gives 1235. */
export function dollarsToCents(dollars: number): number {
  return Math.round(dollars * 100);
}

/** Whole cents as the dollar text a number field shows: 1250 gives "12.50". */
export function centsToDollarField(cents: number | null): string {
  return cents === null ? "" : (cents / 100).toFixed(2);
}
