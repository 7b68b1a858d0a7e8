// The account balance is a whole number of micro-dollars.
const microsPerDollar = 1_000_000;

export function formatBalance(micros: number): string {
  return `$${(micros / microsPerDollar).toFixed(2)}`;
}
