// Reading a page by its elements' data-testid.

// `page()` answers the page to read now (a test may restart the program).
export function byTestId(page) {
  const selector = (id) => `[data-testid=${id}]`;
  return {
    textOf: (id) => page().$eval(selector(id), (node) => node.textContent),
    shown: (id) => page().$(selector(id)).then((node) => node !== null),
    waitForText: (id, text) =>
      page().waitForFunction(
        (wanted, css) => document.querySelector(css)?.textContent === wanted,
        { timeout: 15000 },
        text,
        selector(id),
      ),
  };
}
