// The edit panel page in Debian's chromium: served by the real edit server
// (through the desktop stand-in lumra_edit_desktop), shown in a frame of a
// product page on another port, exchanging its messages with that page and
// sending notes that the stand-in answers.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { setTimeout as sleep } from "node:timers/promises";
import { launchChromium } from "./lib/chromium.mjs";
import { EditDesktop } from "./lib/edit_desktop.mjs";

const project = "/home/user/LumraProjects/demo";

const en = {
  start: "🖍 Start marking",
  stop: "⏹ Stop marking",
  need: "Add a mark+note or a general note.",
  sending: "Sending...",
  sent: "Sent. See progress on the desktop.",
  markedHdr: "Marked elements (on the live product):",
  busy: "Lumra is busy with another job — send this again when it's done.",
  needsConfirm: "Lumra needs your OK on the desktop before starting — open the Lumra app.",
  duplicate: "Already got this one — it's being worked on. Watch the Lumra app for progress.",
  unknown: "Something went wrong on the Lumra side — send it again, or use the Lumra app to make the change.",
  offline: "Couldn't reach the Lumra app — make sure it's still open, then send again.",
};

// The product page of the preview: frames the panel and records what the
// panel posts to it.
function startProductPage() {
  const server = createServer((request, response) => {
    const src = new URL(request.url, "http://127.0.0.1").searchParams.get("panel") ?? "";
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    response.end(`<!doctype html><html><body>
<iframe id="panel" src="${src.replaceAll("&", "&amp;").replaceAll('"', "&quot;")}" style="width:360px;height:640px"></iframe>
<script>
  window.received = [];
  const frame = document.getElementById("panel");
  addEventListener("message", (e) => { if (e.source === frame.contentWindow) window.received.push(e.data); });
  window.toPanel = (message) => frame.contentWindow.postMessage(message, "*");
</script></body></html>`);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const textOf = (frame, selector) => frame.$eval(selector, (e) => e.textContent);
const waitForStatus = (frame, text) =>
  frame.waitForFunction((t) => document.getElementById("s").textContent === t, { timeout: 10000 }, text);

describe("edit panel page", () => {
  let desktop, productPage, browser;

  before(async () => {
    desktop = await EditDesktop.start(project);
    productPage = await startProductPage();
    browser = await launchChromium("editpanel");
  });

  after(async () => {
    await browser?.close();
    productPage?.close();
    await desktop?.stop();
  });

  // A fresh tab with the product page framing the panel at `query`.
  async function openFramed(query) {
    const page = await browser.newPage();
    const panel = desktop.panelUrl(query);
    await page.goto(`http://127.0.0.1:${productPage.address().port}/?panel=${encodeURIComponent(panel)}`);
    const frame = await page.waitForFrame((f) => f.url().startsWith(panel));
    await frame.waitForSelector("#send");
    return { page, frame };
  }

  const received = (page) => page.evaluate(() => window.received);

  test("marking is announced to the product page and picked elements become lines of the note", async () => {
    const { page, frame } = await openFramed(`s=${desktop.sid}&lang=en`);
    assert.equal(await textOf(frame, "h1"), "Lumra — Edit");
    assert.equal(await textOf(frame, "#mk"), en.start);

    await frame.click("#mk");
    await page.waitForFunction(() => window.received.length === 1);
    assert.deepEqual(await received(page), [{ type: "lumra-active", on: true }]);
    assert.equal(await textOf(frame, "#mk"), en.stop);

    const pick = (element) => page.evaluate((e) => window.toPanel({ type: "lumra-pick", element: e }), element);
    await pick({ tag: "button", selector: "#buy", text: "  Buy\n\n   now  " });
    await pick({ tag: "h1", selector: "", text: "A heading far longer than thirty-two characters, and more" });
    await pick({ text: "<b>x</b>" });
    await frame.waitForFunction(() => document.querySelectorAll(".mark").length === 3);
    const labels = await frame.$$eval(".mark-label", (all) => all.map((l) => l.innerHTML));
    assert.deepEqual(labels, [
      "1. &lt;button&gt; \u201cBuy now\u201d",
      "2. &lt;h1&gt; \u201cA heading far longer than thirty\u201d",
      "3. &lt;?&gt; \u201c&lt;b&gt;x&lt;/b&gt;\u201d",
    ]);
    assert.equal(
      await frame.evaluate(() => document.activeElement === document.querySelectorAll(".mark textarea")[2]),
      true,
      "the newest mark's field has the focus",
    );
    assert.equal(await frame.$eval(".mark textarea", (t) => t.placeholder), "What should happen to this element?");

    const areas = await frame.$$(".mark textarea");
    await areas[0].type("make it\ngreen");
    await areas[2].type("remove\t\tthis");
    await frame.type("#general", "  Bigger title  ");
    await frame.click("#send");
    await waitForStatus(frame, en.sending);
    assert.equal(await frame.$eval("#send", (b) => b.disabled), true);

    const event = await desktop.nextEvent();
    assert.equal(event.project, project);
    assert.match(event.id, /^[0-9a-f]{48}$/);
    assert.equal(
      event.note,
      [
        "Bigger title",
        en.markedHdr,
        "- Mark 1 (<button> #buy, text: Buy now): make it green",
        "- Mark 3 (<?>, text: <b>x</b>): remove this",
      ].join("\n"),
    );
    desktop.ack(event.id, "accepted");
    await waitForStatus(frame, en.sent);
    assert.equal(await frame.$$eval(".mark", (m) => m.length), 0);
    assert.equal(await frame.$eval("#general", (t) => t.value), "");
    assert.equal(await textOf(frame, "#mk"), en.start);
    assert.equal(await frame.$eval("#send", (b) => b.disabled), false);
    assert.deepEqual((await received(page)).at(-1), { type: "lumra-active", on: false });
    await page.close();
  });

  test("an answer other than accepted or duplicate keeps the text for another try", async () => {
    const { page, frame } = await openFramed(`s=${desktop.sid}&lang=en`);
    await frame.type("#general", "one more time");
    for (const [status, shown] of [
      ["busy", en.busy],
      ["needs_confirm", en.needsConfirm],
      ["started", en.unknown],
      ["duplicate", en.duplicate],
    ]) {
      await frame.click("#send");
      const event = await desktop.nextEvent();
      assert.equal(event.note, "one more time");
      desktop.ack(event.id, status);
      await waitForStatus(frame, shown);
      assert.equal(await frame.$eval("#general", (t) => t.value), status === "duplicate" ? "" : "one more time");
      assert.equal(await frame.$eval("#send", (b) => b.disabled), false);
    }
    await page.close();
  });

  test("only the parent's messages count, and hiding the panel ends marking", async () => {
    const { page, frame } = await openFramed(`s=${desktop.sid}&lang=en`);
    await frame.evaluate(() => window.postMessage({ type: "lumra-pick", element: { tag: "div" } }, "*"));
    await sleep(200);
    assert.equal(await frame.$$eval(".mark", (m) => m.length), 0, "a message from the panel itself is ignored");

    await frame.click("#mk");
    await page.waitForFunction(() => window.received.length === 1);
    await page.evaluate(() => window.toPanel({ type: "lumra-panel-hidden" }));
    await frame.waitForFunction((t) => document.getElementById("mk").textContent === t, {}, en.start);
    assert.deepEqual(await received(page), [{ type: "lumra-active", on: true }], "the page already knows");
    await page.evaluate(() => window.toPanel({ type: "lumra-pick", element: "not an object" }));
    await frame.waitForFunction(() => document.querySelectorAll(".mark").length === 1);
    assert.equal(await textOf(frame, ".mark-label"), "1. <?>");
    await page.close();
  });

  test("Turkish is the default, an empty note is not sent and a stale panel says so", async () => {
    const { page, frame } = await openFramed("s=ABCDEF0123");
    assert.equal(await textOf(frame, "h1"), "Lumra — Düzelt");
    assert.equal(await textOf(frame, "#mk"), "🖍 İşaretlemeyi başlat");
    assert.equal(await frame.$eval("#general", (t) => t.placeholder), "Genel not (isteğe bağlı): ne değişsin?");

    await frame.click("#send");
    await waitForStatus(frame, "Bir işaret+not ya da genel not gir.");

    await frame.type("#general", "başlık büyüsün");
    await frame.click("#send");
    await waitForStatus(
      frame,
      "Bu düzeltme paneli güncelliğini yitirmiş. Sekmeyi kapatıp ürününü Lumra uygulamasından yeniden aç.",
    );
    assert.equal(await frame.$eval("#general", (t) => t.value), "başlık büyüsün");
    assert.equal(desktop.events.length, 0, "nothing reached the desktop");
    await page.close();
  });

  test("opened in a tab of its own, the panel sends only the general note", async () => {
    const page = await browser.newPage();
    await page.goto(desktop.panelUrl(`s=${desktop.sid}&lang=en`));
    assert.equal(await page.$eval("#mk", (b) => getComputedStyle(b).display), "none");
    assert.equal(await page.$eval("#hint", (h) => getComputedStyle(h).display), "none");
    await page.type("#general", "just this");
    await page.click("#send");
    const event = await desktop.nextEvent();
    assert.equal(event.note, "just this");
    desktop.ack(event.id, "accepted");
    await page.waitForFunction((t) => document.getElementById("s").textContent === t, {}, en.sent);
    await page.close();
  });

  test("without the desktop the panel reports that it cannot reach it", async () => {
    const { page, frame } = await openFramed(`s=${desktop.sid}&lang=en`);
    await frame.type("#general", "anyone there?");
    await desktop.stop();
    desktop = undefined;
    await frame.click("#send");
    await waitForStatus(frame, en.offline);
    assert.equal(await frame.$eval("#send", (b) => b.disabled), false);
    assert.equal(await frame.$eval("#general", (t) => t.value), "anyone there?");
    await page.close();
  });
});
