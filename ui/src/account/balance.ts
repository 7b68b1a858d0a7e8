// The account balance is a whole number of micro-dollars.
const microsPerDollar = 1_000_000;

export type BalanceTone = "danger" | "warning" | "positive";

export function formatBalance(micros: number): string {
  return `$${(micros / microsPerDollar).toFixed(2)}`;
}

// Follows the exact amount, not the rounded text: $9.999999 reads "$10.00"
// and is still low.
export function balanceTone(micros: number): BalanceTone {
  if (micros < 10 * microsPerDollar) return "danger";
  if (micros < 50 * microsPerDollar) return "warning";
  return "positive";
}
