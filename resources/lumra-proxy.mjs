// Lumra's edit proxy: stands in front of a product's development server so
// that the page opened in the browser carries the edit panel.
//
//   node lumra-proxy.mjs <development address> <edit server port> <en|tr> <panel identity>
//
// It listens on 127.0.0.1 at a free port and prints one line
// "LUMRA_PROXY_URL=http://127.0.0.1:<port>" once it serves, then runs until it
// is killed. Requests go to the development server only, bodies streamed both
// ways; every HTML page gets one script, /__lumra/overlay.js, which shows the
// edit server's panel page in a corner frame and lets the user pick elements
// of the page for it. Upgraded connections (the development server's hot
// reload socket) are piped through as raw bytes.
//
// Node's standard library only, and nothing newer than Node.js 18 offers: the
// script runs on the Node.js the user's distribution ships.

import dns from "node:dns";
import http from "node:http";
import net from "node:net";
import { pipeline } from "node:stream";
import zlib from "node:zlib";

const OVERLAY_PATH = "/__lumra/overlay.js";
const OVERLAY_TAG = Buffer.from(`<script src="${OVERLAY_PATH}" defer></script>`);
// An HTML page is held back until it ends, to put the overlay's script in and
// give it its new length; past this many bytes it streams on instead.
const HTML_HOLD_LIMIT = 4 * 1024 * 1024;
// A NUL byte among the first bytes of a page means it is not HTML, whatever
// its label says: it passes unchanged.
const SNIFF_BYTES = 1024;
const CONNECT_LIMIT_MS = 5000;
const RESPONSE_HEAD_LIMIT_MS = 120000;
// Idle connections to the development server are closed before the server's
// own keep-alive time (5 s for Node-based servers) can close them under a request.
const IDLE_UPSTREAM_MS = 4000;

// Hop-by-hop headers belong to one connection and are never forwarded.
const HOP_BY_HOP = new Set([
  "connection",
  "keep-alive",
  "proxy-connection",
  "proxy-authenticate",
  "proxy-authorization",
  "te",
  "trailer",
  "transfer-encoding",
  "upgrade",
]);
// What the proxy can decode to put the script into a page; the browser is
// offered nothing else.
const DECODABLE = new Set(["gzip", "x-gzip", "deflate", "br", "identity"]);

const TEXTS = {
  tr: {
    show: "Düzeltme panelini aç",
    hide: "Paneli gizle",
    frameTitle: "Lumra düzeltme paneli",
    downTitle: "Ürünün sunucusu yanıt vermiyor",
    downBody:
      "Ürününün geliştirme sunucusuna şu an ulaşılamıyor. Sunucu yeniden başlıyorsa bu sayfa birkaç saniye içinde kendiliğinden açılır; açılmazsa önizlemeyi Lumra uygulamasından yeniden başlat.",
  },
  en: {
    show: "Open the edit panel",
    hide: "Hide panel",
    frameTitle: "Lumra edit panel",
    downTitle: "Your product's server isn't answering",
    downBody:
      "Your product's development server can't be reached right now. If it is restarting, this page opens by itself in a few seconds; if it doesn't, restart the preview from the Lumra app.",
  },
};

function parseArguments(args) {
  if (args.length !== 4) return { error: `expected 4 arguments, got ${args.length}` };
  const [devText, editPortText, lang, sid] = args;
  let dev;
  try {
    dev = new URL(devText);
  } catch {
    return { error: `the development address is not an address: ${JSON.stringify(devText)}` };
  }
  if (dev.protocol !== "http:") return { error: `the development address is not http: ${devText}` };
  if (dev.hostname !== "localhost" && dev.hostname !== "127.0.0.1")
    return { error: `the development address is not on localhost or 127.0.0.1: ${devText}` };
  if (dev.username || dev.password) return { error: "the development address carries a user name" };
  const editPort = /^[0-9]{1,5}$/.test(editPortText) ? Number(editPortText) : 0;
  if (editPort < 1 || editPort > 65535)
    return { error: `the edit server port is not a port number: ${JSON.stringify(editPortText)}` };
  if (lang !== "en" && lang !== "tr") return { error: `the language is neither en nor tr: ${JSON.stringify(lang)}` };
  if (!/^[0-9a-fA-F]{0,64}$/.test(sid))
    return { error: "the panel identity is not at most 64 hexadecimal digits" };
  return { dev, editPort, lang, sid };
}

const settings = parseArguments(process.argv.slice(2));
if (settings.error) {
  process.stderr.write(
    `lumra-proxy: ${settings.error}\n` +
      "usage: node lumra-proxy.mjs <http://localhost:PORT or http://127.0.0.1:PORT> <edit port> <en|tr> " +
      "<panel identity>\n",
  );
  process.exit(2);
}

// One broken connection must not end the preview for every other page.
process.on("uncaughtException", (error) => {
  process.stderr.write(`lumra-proxy: ${error?.stack ?? error}\n`);
});
process.stdout.on("error", () => {});

const { dev, lang } = settings;
const devPort = Number(dev.port || 80);
// The development server's own spellings of its address, for Location.
const devAuthorities = new Set([`localhost:${devPort}`, `127.0.0.1:${devPort}`]);
if (devPort === 80) devAuthorities.add("localhost").add("127.0.0.1");
const texts = TEXTS[lang];
const overlaySource = Buffer.from(overlayScript(settings));

// Filled in once the proxy listens.
let acceptedHosts = new Set();
let proxyOrigins = [];

// ---- Reaching the development server ----------------------------------------

// "localhost" may resolve to ::1 only, or to both families with the server on
// one of them: every address the name resolves to is tried, the last one that
// answered first.
let lastGoodAddress = null;

function connectToDev(callback) {
  dns.lookup(dev.hostname, { all: true }, (lookupError, found) => {
    if (lookupError) return callback(lookupError);
    const addresses = found.map((entry) => entry.address);
    if (lastGoodAddress && addresses.includes(lastGoodAddress)) {
      addresses.splice(addresses.indexOf(lastGoodAddress), 1);
      addresses.unshift(lastGoodAddress);
    }
    let lastError = new Error(`${dev.hostname} resolves to no address`);
    const attempt = (index) => {
      if (index >= addresses.length) return callback(lastError);
      const socket = net.connect({ host: addresses[index], port: devPort, noDelay: true });
      const failed = (error) => {
        socket.destroy();
        lastError = error;
        attempt(index + 1);
      };
      socket.setTimeout(CONNECT_LIMIT_MS, () => failed(new Error(`connecting to ${addresses[index]} timed out`)));
      socket.once("error", failed);
      socket.once("connect", () => {
        socket.setTimeout(0);
        socket.removeListener("error", failed);
        lastGoodAddress = addresses[index];
        callback(null, socket);
      });
    };
    attempt(0);
  });
}

class DevAgent extends http.Agent {
  createConnection(_options, callback) {
    connectToDev(callback);
  }
}
const devAgent = new DevAgent({ keepAlive: true, timeout: IDLE_UPSTREAM_MS });

// ---- Header mapping ---------------------------------------------------------

function connectionNamed(value) {
  const names = new Set();
  for (const name of String(value ?? "").split(",")) names.add(name.trim().toLowerCase());
  return names;
}

function mapOrigin(value) {
  return proxyOrigins.includes(value) ? dev.origin : value;
}

function mapReferer(value) {
  for (const origin of proxyOrigins) {
    if (value === origin || value.startsWith(`${origin}/`)) return dev.origin + value.slice(origin.length);
  }
  return value;
}

// An absolute or scheme-relative Location naming the development server points
// back at the proxy, under the host name the browser used.
function mapLocation(value, clientHost) {
  const authority = /^(?:http:)?\/\/([^/?#\\]*)/i.exec(value);
  if (!authority || !devAuthorities.has(authority[1].toLowerCase())) return value;
  return `http://${clientHost}${value.slice(authority[0].length)}`;
}

function decodableEncodings(value) {
  const kept = String(value)
    .split(",")
    .map((entry) => entry.trim())
    .filter((entry) => DECODABLE.has(entry.split(";")[0].trim().toLowerCase()));
  return kept.length ? kept.join(", ") : "identity";
}

// The request's headers as the development server should see them, as
// [name, value] pairs in their order. An upgrade keeps its Connection and
// Upgrade headers: they are the request.
function devRequestHeaders(request, upgrade) {
  const named = connectionNamed(request.headers.connection);
  const headers = [["Host", dev.host]];
  const raw = request.rawHeaders;
  for (let i = 0; i < raw.length; i += 2) {
    const name = raw[i];
    const lower = name.toLowerCase();
    let value = raw[i + 1];
    if (lower === "host" || lower === "expect") continue;
    if (!upgrade && (HOP_BY_HOP.has(lower) || named.has(lower))) continue;
    if (upgrade && lower.startsWith("proxy-")) continue;
    if (lower === "origin") value = mapOrigin(value);
    else if (lower === "referer") value = mapReferer(value);
    else if (lower === "accept-encoding") value = decodableEncodings(value);
    headers.push([name, value]);
  }
  return headers;
}

function headerObject(pairs) {
  const object = {};
  for (const [name, value] of pairs) {
    const key = name.toLowerCase();
    if (key in object) object[key] = [].concat(object[key], value);
    else object[key] = value;
  }
  return object;
}

function clientResponseHeaders(response, clientHost) {
  const named = connectionNamed(response.headers.connection);
  const pairs = [];
  const raw = response.rawHeaders;
  for (let i = 0; i < raw.length; i += 2) {
    const lower = raw[i].toLowerCase();
    if (HOP_BY_HOP.has(lower) || named.has(lower)) continue;
    pairs.push([raw[i], lower === "location" ? mapLocation(raw[i + 1], clientHost) : raw[i + 1]]);
  }
  return headerObject(pairs);
}

// ---- Answers of the proxy's own -------------------------------------------

function escapeHtml(text) {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

// An answer of the proxy's own; a response already under way is cut off
// instead, and one already answered stays as it is.
function answerPlain(response, status, text) {
  if (response.writableEnded) return;
  if (response.headersSent) return response.destroy();
  const body = Buffer.from(`${text}\n`);
  response.writeHead(status, {
    "content-type": "text/plain; charset=utf-8",
    "content-length": body.length,
    "cache-control": "no-store",
  });
  response.end(body);
}

// The development server could not be reached or did not answer: a page that
// retries by itself for a browser tab, a short text for everything else.
function answerDevDown(request, response, status, reason) {
  if (response.writableEnded) return;
  if (response.headersSent) return response.destroy();
  process.stderr.write(`lumra-proxy: ${request.method} ${request.url}: ${reason}\n`);
  if (!String(request.headers.accept ?? "").includes("text/html"))
    return answerPlain(response, status, `${texts.downTitle}: ${reason}`);
  const body = Buffer.from(`<!doctype html>
<html lang="${lang}"><head><meta charset="utf-8"><meta http-equiv="refresh" content="3">
<meta name="viewport" content="width=device-width, initial-scale=1"><title>${escapeHtml(texts.downTitle)}</title>
<style>body{font:15px system-ui,sans-serif;max-width:36em;margin:4em auto;padding:0 1em;color:#222}
h1{font-size:20px}</style>
</head><body><h1>${escapeHtml(texts.downTitle)}</h1><p>${escapeHtml(texts.downBody)}</p></body></html>
`);
  response.writeHead(status, {
    "content-type": "text/html; charset=utf-8",
    "content-length": body.length,
    "cache-control": "no-store",
  });
  response.end(body);
}

// Why a request may not pass, or null. Only the proxy's own host names are
// served (a foreign name is another site's page reaching the port), and only
// paths: the proxy forwards to one server and is no proxy for the world.
function refusalOf(request) {
  if (!acceptedHosts.has(request.headers.host ?? "")) return { status: 403, text: "forbidden" };
  if (!request.url.startsWith("/")) return { status: 400, text: "only paths are served" };
  return null;
}

function refuseSocket(socket, status, text) {
  const body = `${text}\n`;
  socket.end(
    `HTTP/1.1 ${status} ${http.STATUS_CODES[status]}\r\nContent-Type: text/plain; charset=utf-8\r\n` +
      `Content-Length: ${Buffer.byteLength(body)}\r\nConnection: close\r\n\r\n${body}`,
  );
}

// ---- Forwarding -------------------------------------------------------------

function forward(request, response, retried = false) {
  const hasBody =
    request.headers["transfer-encoding"] !== undefined || Number(request.headers["content-length"] ?? 0) > 0;
  let upstream;
  try {
    upstream = http.request({
      agent: devAgent,
      host: dev.hostname,
      port: devPort,
      method: request.method,
      path: request.url,
      headers: headerObject(devRequestHeaders(request, false)),
    });
  } catch (error) {
    return answerPlain(response, 400, `the request cannot be forwarded: ${error.message}`);
  }
  let answered = false;
  let timedOut = false;
  const headLimit = setTimeout(() => {
    timedOut = true;
    upstream.destroy(new Error("the development server did not answer in time"));
  }, RESPONSE_HEAD_LIMIT_MS);
  const cancel = () => {
    if (!response.writableFinished) upstream.destroy();
  };
  response.once("close", cancel);

  upstream.on("error", (error) => {
    clearTimeout(headLimit);
    response.removeListener("close", cancel);
    // A kept-alive connection the server closed just as it was reused: a
    // request without a body can go again on a new one.
    if (!answered && !retried && !hasBody && upstream.reusedSocket && error.code === "ECONNRESET")
      return forward(request, response, true);
    answerDevDown(request, response, timedOut ? 504 : 502, error.message);
  });
  upstream.on("response", (answer) => {
    answered = true;
    clearTimeout(headLimit);
    answer.on("error", (error) => answerDevDown(request, response, 502, `the answer broke off: ${error.message}`));
    respond(request, response, answer);
  });

  if (hasBody) request.pipe(upstream);
  else upstream.end();
}

function respond(request, response, answer) {
  const headers = clientResponseHeaders(answer, request.headers.host);
  try {
    for (const [name, value] of Object.entries(headers)) {
      http.validateHeaderName(name);
      for (const one of [].concat(value)) http.validateHeaderValue(name, one);
    }
  } catch (error) {
    answer.destroy();
    return answerDevDown(request, response, 502, `unusable answer: ${error.message}`);
  }
  const page = answer.statusCode === 200 && isHtml(answer.headers["content-type"]);
  if (page && request.method === "GET" && opensPage(request)) {
    const decoder = decoderFor(answer.headers["content-encoding"]);
    if (decoder !== undefined) return injectOverlay(response, answer, headers, decoder);
  }
  response.writeHead(answer.statusCode, headers);
  pipeline(answer, response, () => {});
}

// A page the browser shows, not HTML a script fetched: browsers say which
// (to loopback addresses too); without the header, any GET may be one.
const PAGE_DESTINATIONS = new Set([undefined, "document", "iframe", "frame"]);
function opensPage(request) {
  return PAGE_DESTINATIONS.has(request.headers["sec-fetch-dest"]);
}

function isHtml(contentType) {
  return String(contentType ?? "").split(";")[0].trim().toLowerCase() === "text/html";
}

// A decoding stream for the page's content coding, null for none, undefined
// for a coding the proxy cannot read (the page then passes as it is).
function decoderFor(encoding) {
  const coding = String(encoding ?? "").trim().toLowerCase();
  if (coding === "" || coding === "identity") return null;
  // Lenient like browsers: a stream cut short still gives what it holds.
  if (coding === "gzip" || coding === "x-gzip")
    return zlib.createGunzip({ finishFlush: zlib.constants.Z_SYNC_FLUSH });
  if (coding === "deflate") return zlib.createInflate({ finishFlush: zlib.constants.Z_SYNC_FLUSH });
  if (coding === "br")
    return zlib.createBrotliDecompress({ finishFlush: zlib.constants.BROTLI_OPERATION_FLUSH });
  return undefined;
}

const HEAD_END = /<\/head[\s>]/i;
const BODY_START = /<body(?=[\s>/])[^>]*>/i;

// Where the overlay's script goes in a page: before </head>, else right after
// the body's start tag, else (-1) after everything. Searched in bytes, so
// whatever the page's character set, nothing of it is re-encoded.
function placeInPage(page) {
  const text = page.toString("latin1");
  const headEnd = text.search(HEAD_END);
  if (headEnd !== -1) return headEnd;
  const body = BODY_START.exec(text);
  return body ? body.index + body[0].length : -1;
}

// Sends the page with the overlay's script, decoded when it came compressed.
// The page is held until it ends and then goes out whole with its new length;
// one larger than the hold limit gets the script where the part held allows
// and streams on. Until then the bytes as they came are kept too, so that a
// page that turns out not to be HTML, or not to decode, passes unchanged.
function injectOverlay(response, answer, headers, decoder) {
  const source = decoder ?? answer;
  const original = [];
  const held = [];
  let heldBytes = 0;
  let settled = false;

  const keepOriginal = (chunk) => original.push(chunk);
  const stopHolding = () => {
    settled = true;
    source.removeListener("data", onData);
    source.removeListener("end", onEnd);
    if (decoder) answer.removeListener("data", keepOriginal);
  };
  response.once("close", () => {
    if (!response.writableFinished) {
      answer.destroy();
      decoder?.destroy();
    }
  });

  const passOriginal = () => {
    stopHolding();
    if (decoder) {
      answer.unpipe(decoder);
      decoder.destroy();
    }
    response.writeHead(answer.statusCode, headers);
    // Without a coding, what is held is the page as it came.
    for (const chunk of decoder ? original : held) response.write(chunk);
    original.length = 0;
    held.length = 0;
    if (answer.readableEnded) response.end();
    else pipeline(answer, response, () => {});
  };

  const send = (ended) => {
    const page = Buffer.concat(held, heldBytes);
    if (page.subarray(0, SNIFF_BYTES).includes(0)) return passOriginal();
    stopHolding();
    original.length = 0;
    held.length = 0;
    const at = placeInPage(page);
    const parts = at < 0 ? [page] : [page.subarray(0, at), OVERLAY_TAG, page.subarray(at)];
    delete headers["content-encoding"];
    delete headers["content-length"];
    if (ended) {
      const whole = Buffer.concat(at < 0 ? [page, OVERLAY_TAG] : parts);
      headers["content-length"] = whole.length;
      response.writeHead(answer.statusCode, headers);
      response.end(whole);
      return;
    }
    const declared = Number(answer.headers["content-length"]);
    if (!decoder && Number.isSafeInteger(declared) && declared >= 0)
      headers["content-length"] = declared + OVERLAY_TAG.length;
    response.writeHead(answer.statusCode, headers);
    for (const part of parts) response.write(part);
    source.pipe(response, { end: false });
    source.once("end", () => response.end(at < 0 ? OVERLAY_TAG : undefined));
  };

  const onData = (chunk) => {
    held.push(chunk);
    heldBytes += chunk.length;
    if (heldBytes > HTML_HOLD_LIMIT) send(false);
  };
  const onEnd = () => send(true);

  if (decoder) {
    answer.on("data", keepOriginal);
    decoder.on("error", (error) => {
      if (!settled) return passOriginal();
      process.stderr.write(`lumra-proxy: a page could not be decoded: ${error.message}\n`);
      response.destroy();
    });
    answer.pipe(decoder);
  }
  source.on("data", onData);
  source.on("end", onEnd);
}

// ---- Upgraded connections ---------------------------------------------------

// Both sockets are joined byte for byte. When either end finishes, what it
// sent is passed on and both close: neither is left half open.
function join(client, upstream) {
  const closeBoth = () => {
    client.destroy();
    upstream.destroy();
  };
  client.setNoDelay(true);
  for (const [socket, other] of [
    [client, upstream],
    [upstream, client],
  ]) {
    socket.on("error", closeBoth);
    socket.on("close", closeBoth);
    socket.on("end", () => other.end(closeBoth));
    socket.pipe(other, { end: false });
  }
}

function upgrade(request, socket, head) {
  socket.on("error", () => socket.destroy());
  const refusal = refusalOf(request);
  if (refusal) return refuseSocket(socket, refusal.status, refusal.text);
  connectToDev((error, upstream) => {
    if (error) return refuseSocket(socket, 502, `the development server cannot be reached: ${error.message}`);
    if (socket.destroyed) return upstream.destroy();
    const lines = [`${request.method} ${request.url} HTTP/1.1`];
    for (const [name, value] of devRequestHeaders(request, true)) lines.push(`${name}: ${value}`);
    upstream.write(`${lines.join("\r\n")}\r\n\r\n`);
    if (head.length) upstream.write(head);
    join(socket, upstream);
  });
}

// ---- The overlay ------------------------------------------------------------

function overlayScript({ editPort, lang: language, sid }) {
  // The panel is always addressed as 127.0.0.1: its notes are accepted only
  // from that origin.
  const editOrigin = `http://127.0.0.1:${editPort}`;
  const panelUrl = `${editOrigin}/overlay?lang=${language}&s=${sid}`;
  const { show, hide, frameTitle } = TEXTS[language];
  const args = [editOrigin, panelUrl, { show, hide, frameTitle }].map((value) => JSON.stringify(value));
  return `(${overlay})(${args.join(", ")});\n`;
}

// Runs in the product's page (written for browsers, shipped as its source).
// A corner box holds the panel's frame and a handle that shows or hides it;
// while the panel's marking mode is on, the element under the pointer is
// outlined and a click on it is taken from the page and sent to the panel.
function overlay(editOrigin, panelUrl, texts) {
  "use strict";
  if (window.top !== window || window.__lumraOverlay) return;
  window.__lumraOverlay = true;

  const host = document.createElement("lumra-overlay");
  host.style.setProperty("all", "initial", "important");
  host.style.setProperty("position", "fixed", "important");
  host.style.setProperty("right", "16px", "important");
  host.style.setProperty("bottom", "16px", "important");
  host.style.setProperty("z-index", "2147483647", "important");
  const root = host.attachShadow({ mode: "open" });
  root.innerHTML = `<style>
  .wrap { display: flex; flex-direction: column; align-items: flex-end; gap: 8px; }
  .box { width: min(360px, calc(100vw - 32px)); height: min(560px, calc(100vh - 88px)); border-radius: 12px;
         overflow: hidden; background: #111; box-shadow: 0 8px 32px rgba(0, 0, 0, 0.35); }
  iframe { display: block; width: 100%; height: 100%; border: 0; }
  .handle { border: 0; border-radius: 999px; padding: 8px 14px; background: #7c3aed; color: #fff; cursor: pointer;
            font: 600 13px system-ui, sans-serif; box-shadow: 0 4px 16px rgba(0, 0, 0, 0.3); }
  .outline { position: fixed; pointer-events: none; box-sizing: border-box; border: 2px solid #7c3aed;
             border-radius: 3px; background: rgba(124, 58, 237, 0.12); }
  [hidden] { display: none !important; }
</style>
<div class="outline" hidden></div>
<div class="wrap"><div class="box"><iframe></iframe></div><button class="handle" type="button"></button></div>`;
  const box = root.querySelector(".box");
  const frame = root.querySelector("iframe");
  const handle = root.querySelector(".handle");
  const outline = root.querySelector(".outline");
  frame.title = texts.frameTitle;
  frame.src = panelUrl;

  let shown = true;
  let picking = false;
  let hovered = null;

  const toPanel = (message) => frame.contentWindow?.postMessage(message, editOrigin);

  const showHandle = () => {
    handle.textContent = shown ? texts.hide : texts.show;
    handle.setAttribute("aria-expanded", String(shown));
  };

  const place = () => {
    if (!hovered || !hovered.isConnected) {
      outline.hidden = true;
      return;
    }
    const r = hovered.getBoundingClientRect();
    const { style } = outline;
    [style.left, style.top, style.width, style.height] = [r.left, r.top, r.width, r.height].map((n) => `${n}px`);
    outline.hidden = false;
  };

  const setPicking = (on) => {
    picking = on;
    hovered = null;
    outline.hidden = true;
  };

  const ours = (event) => event.composedPath().includes(host);
  const elementOf = (event) => {
    const target = event.composedPath()[0];
    return target && target.nodeType === 1 ? target : null;
  };

  const oneLine = (text, n) => Array.from(String(text ?? "").replace(/\s+/g, " ").trim()).slice(0, n).join("");

  // A short CSS path: up to the nearest element with an id, at most five steps.
  const selectorOf = (element) => {
    const steps = [];
    for (let node = element; node && node.nodeType === 1 && steps.length < 5; node = node.parentElement) {
      if (node.id) {
        steps.unshift(`#${CSS.escape(node.id)}`);
        break;
      }
      let step = node.localName;
      if (node === document.body || node === document.documentElement) {
        steps.unshift(step);
        break;
      }
      for (const name of Array.from(node.classList).slice(0, 2)) step += `.${CSS.escape(name)}`;
      const parent = node.parentElement;
      if (parent) {
        const same = Array.from(parent.children).filter((sibling) => sibling.localName === node.localName);
        if (same.length > 1) step += `:nth-of-type(${same.indexOf(node) + 1})`;
      }
      steps.unshift(step);
    }
    return steps.join(" > ");
  };

  // What the element shows, else what names it (an image, an empty field).
  const textOf = (element) => {
    const visible = oneLine(element.innerText ?? element.textContent, 200);
    if (visible) return visible;
    const named = ["aria-label", "alt", "placeholder", "title"].map((name) => element.getAttribute(name)).find(Boolean);
    return oneLine(named ?? (typeof element.value === "string" ? element.value : ""), 200);
  };

  handle.addEventListener("click", () => {
    shown = !shown;
    box.hidden = !shown;
    showHandle();
    if (!shown) {
      setPicking(false);
      toPanel({ type: "lumra-panel-hidden" });
    }
  });

  window.addEventListener("message", (event) => {
    if (event.source !== frame.contentWindow || event.origin !== editOrigin) return;
    const message = event.data;
    if (message && typeof message === "object" && message.type === "lumra-active")
      setPicking(message.on === true && shown);
  });

  // While picking, the page gets none of the pointer's presses: the click
  // marks the element instead of following a link or pressing a button.
  const take = (event) => {
    if (!picking || ours(event)) return;
    const element = elementOf(event);
    if (!element) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.type === "click")
      toPanel({
        type: "lumra-pick",
        element: { tag: element.localName, selector: selectorOf(element), text: textOf(element) },
      });
  };
  for (const type of ["pointerdown", "mousedown", "pointerup", "mouseup", "click", "dblclick", "auxclick"])
    window.addEventListener(type, take, true);

  window.addEventListener(
    "pointermove",
    (event) => {
      if (!picking) return;
      hovered = ours(event) ? null : elementOf(event);
      place();
    },
    true,
  );
  window.addEventListener("scroll", () => picking && place(), true);
  window.addEventListener("resize", () => picking && place());

  showHandle();
  document.documentElement.appendChild(host);
}

// ---- The server -------------------------------------------------------------

const server = http.createServer((request, response) => {
  const refusal = refusalOf(request);
  if (refusal) return answerPlain(response, refusal.status, refusal.text);
  const path = request.url.split("?")[0];
  if (path === OVERLAY_PATH && (request.method === "GET" || request.method === "HEAD")) {
    response.writeHead(200, {
      "content-type": "text/javascript; charset=utf-8",
      "content-length": overlaySource.length,
      "cache-control": "no-store",
    });
    return response.end(request.method === "HEAD" ? undefined : overlaySource);
  }
  if (path.startsWith("/__lumra/")) return answerPlain(response, 404, "not found");
  forward(request, response);
});

server.on("upgrade", upgrade);
server.on("connect", (_request, socket) => {
  socket.on("error", () => socket.destroy());
  refuseSocket(socket, 405, "CONNECT is not served");
});

// A request the parser refuses (headers too large, a malformed request line)
// gets its answer and a graceful close. What the browser is still sending is
// read and dropped for a moment: closing with unread data would reset the
// connection and lose the answer on the way.
const REFUSED_DRAIN_MS = 2000;
server.on("clientError", (error, socket) => {
  if (!socket.writable || error.code === "ECONNRESET") return socket.destroy();
  socket.on("error", () => socket.destroy());
  const tooLarge = error.code === "HPE_HEADER_OVERFLOW";
  refuseSocket(socket, tooLarge ? 431 : 400, tooLarge ? "request headers too large" : "bad request");
  socket.on("data", () => {});
  setTimeout(() => socket.destroy(), REFUSED_DRAIN_MS).unref();
});

server.on("error", (error) => {
  process.stderr.write(`lumra-proxy: cannot listen: ${error.message}\n`);
  process.exit(1);
});

server.listen(0, "127.0.0.1", () => {
  const { port } = server.address();
  acceptedHosts = new Set([`127.0.0.1:${port}`, `localhost:${port}`]);
  proxyOrigins = [`http://127.0.0.1:${port}`, `http://localhost:${port}`];
  process.stdout.write(`LUMRA_PROXY_URL=http://127.0.0.1:${port}\n`);
});
