import { balanceTone, formatBalance } from "./balance";

// An amount of the account balance in the colour that says whether it runs low.
export function BalanceAmount({ micros }: { micros: number }) {
  const tone = balanceTone(micros);
  return (
    <span class={`balance balance--${tone}`} data-tone={tone}>
      {formatBalance(micros)}
    </span>
  );
}
