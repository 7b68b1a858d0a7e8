import { useT } from "../foundation/i18n";
import type { ProductScreenState } from "./productScreenState";

// The top of the product screen: whether the product works, what the agent
// said it built, and the verdicts of the tests and the review.
export function ProofLine({ screen, summary }: { screen: ProductScreenState; summary: string | null }) {
  const t = useT();
  const { proof, testBadge, reviewBadge, reviewNote, escalation } = screen;
  return (
    <div class={`proof proof--${proof.case}`} data-testid="proof-line" data-proof={proof.case}>
      <p class="proof__kicker" data-testid="proof-kicker">
        {t(proof.kicker)}
      </p>
      <h1 class="pipeline-heading" id="product-heading">
        {t(proof.heading)}
      </h1>
      {summary && (
        // Focusable so the keyboard can scroll a long summary.
        <div class="proof__summary" tabIndex={0} role="region" aria-labelledby="product-heading">
          {summary}
        </div>
      )}
      {(testBadge || reviewBadge) && (
        <ul class="proof__badges">
          {testBadge && (
            <li class={`badge badge--${testBadge.tone}`} data-testid="test-badge" data-tone={testBadge.tone}>
              {t(testBadge.text)}
            </li>
          )}
          {reviewBadge && (
            <li class={`badge badge--${reviewBadge.tone}`} data-testid="review-badge" data-tone={reviewBadge.tone}>
              {t(reviewBadge.text)}
              {reviewNote && <span class="badge__note">{reviewNote}</span>}
            </li>
          )}
        </ul>
      )}
      {escalation && (
        <p class="proof__escalation" role="note" data-testid="escalation">
          {t("build.heal.escalation")}
        </p>
      )}
    </div>
  );
}
