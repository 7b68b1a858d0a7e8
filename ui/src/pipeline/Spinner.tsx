import "./pipeline.css";

// A turning ring beside a line of text; the text is what assistive technology reads.
export function Spinner() {
  return <span class="spinner" aria-hidden="true" />;
}
