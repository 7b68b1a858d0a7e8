import type { BalanceTone } from "./accountState";
import { formatBalance } from "./balance";

// An amount of the account balance in the colour that says whether it runs low.
export function BalanceAmount({ micros, tone }: { micros: number; tone: BalanceTone }) {
  return (
    <span class={`balance balance--${tone}`} data-tone={tone}>
      {formatBalance(micros)}
    </span>
  );
}
