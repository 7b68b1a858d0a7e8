// The edit proxy, as the build puts it beside the executable, in front of a
// small development server: what it forwards, what it changes in pages, what
// it refuses; and, in Debian's chromium with the real edit server
// (lumra_edit_desktop), the overlay that frames the edit panel and picks
// elements for it.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer, request as httpRequest } from "node:http";
import net from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { setTimeout as sleep } from "node:timers/promises";
import { launchChromium } from "./lib/chromium.mjs";
import { EditDesktop } from "./lib/edit_desktop.mjs";
import { hoverUntilOutlined, outlineShown, runProxy, startProxy } from "./lib/edit_proxy.mjs";

const TAG = '<script src="/__lumra/overlay.js" defer></script>';
const sha = (bytes) => createHash("sha256").update(bytes).digest("hex");

// A development server whose routes the test gives: path → (request, response).
async function startDevServer(routes, port = 0) {
  const seen = [];
  const sockets = new Set();
  const server = createServer((request, response) => {
    seen.push({ method: request.method, url: request.url, headers: request.headers });
    const route = routes[request.url.split("?")[0]];
    if (route) return route(request, response);
    response.writeHead(404, { "Content-Type": "text/plain" });
    response.end("no such route");
  });
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });
  return {
    port: server.address().port,
    seen,
    server,
    sockets,
    close: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(resolve);
      }),
  };
}

// One request with its answer's bytes exactly as they came (nothing decoded).
function fetchRaw(url, { method = "GET", headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const request = httpRequest(url, { agent: false, method, headers, timeout: 10000 }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () =>
        resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }),
      );
      response.on("error", reject);
    });
    request.on("timeout", () => request.destroy(new Error(`no answer from ${url} in time`)));
    request.on("error", reject);
    if (typeof body === "function") body(request);
    else request.end(body);
  });
}

// Writes `text` as it is and answers all the server sent until it closed.
function exchange(port, text) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, "127.0.0.1");
    let answer = "";
    socket.setEncoding("latin1");
    socket.on("data", (data) => (answer += data));
    socket.setTimeout(10000, () => socket.destroy(new Error("the connection stayed open")));
    socket.on("error", reject);
    socket.on("close", () => resolve(answer));
    socket.write(text);
  });
}
const statusLine = (answer) => answer.split("\r\n")[0];

describe("edit proxy arguments", () => {
  const dev = "http://localhost:5173";
  test("bad arguments end it with a message before it announces anything", async () => {
    const cases = [
      [[], "expected 4 arguments"],
      [[dev, "9", "en"], "expected 4 arguments"],
      [[dev, "9", "en", "", "more"], "expected 4 arguments"],
      [["https://localhost:5173", "9", "en", ""], "not http"],
      [["localhost:5173", "9", "en", ""], "not http"],
      [["http://example.com:5173", "9", "en", ""], "not on localhost"],
      [["http://0.0.0.0:5173", "9", "en", ""], "not on localhost"],
      [["no address", "9", "en", ""], "not an address"],
      [["http://me:secret@localhost:5173", "9", "en", ""], "user name"],
      [[dev, "0", "en", ""], "not a port"],
      [[dev, "65536", "en", ""], "not a port"],
      [[dev, "80a", "en", ""], "not a port"],
      [[dev, "", "en", ""], "not a port"],
      [[dev, "9", "de", ""], "neither en nor tr"],
      [[dev, "9", "EN", ""], "neither en nor tr"],
      [[dev, "9", "en", "xyz"], "64 hexadecimal"],
      [[dev, "9", "en", "a".repeat(65)], "64 hexadecimal"],
    ];
    for (const [args, message] of cases) {
      const { code, stdout, stderr } = await runProxy(args);
      const what = JSON.stringify(args);
      assert.notEqual(code, 0, what);
      assert.equal(code === null, false, `${what} ended by itself`);
      assert.equal(stdout, "", what);
      assert.match(stderr, new RegExp(message), what);
    }
  });

  test("an empty or a 64-digit identity and the highest port are accepted", async () => {
    for (const args of [
      [dev, "65535", "tr", ""],
      ["http://127.0.0.1", "1", "en", "ABCdef" + "0".repeat(58)],
    ]) {
      const proxy = await startProxy(args);
      await proxy.stop();
    }
  });
});

describe("edit proxy forwarding", () => {
  let dev, proxy;

  // Pages as the server sends them; "§" marks where the script must land.
  const pages = [
    { path: "/head", html: "<!doctype html><html><head><title>Çay</title>§</head><body><h1>Hi</h1></body></html>" },
    { path: "/upper", html: "<HTML><HEAD><TITLE>X</TITLE>§</HEAD ><BODY>Y</BODY></HTML>", type: "Text/HTML" },
    { path: "/body", html: '<!doctype html><html><Body class="app" data-x="1">§<main>hi</main></body></html>' },
    { path: "/bare", html: "just some text§" },
    { path: "/head-wins", html: '<html><head><script>var s = "<body>";</script>§</head><body></body></html>' },
    { path: "/unclosed", html: '<html><body class="x"§' },
    { path: "/gzip", html: "<html><head>§</head><body>zipped</body></html>", encoding: "gzip" },
    { path: "/deflate", html: "<html><head>§</head><body>deflated</body></html>", encoding: "deflate" },
    { path: "/br", html: "<html><head>§</head><body>brotli</body></html>", encoding: "br" },
    {
      path: "/chunked",
      html: "<html><head><title>T</title>§</head><body>chunks</body></html>",
      chunks: ["<html><head><title>T</title></he", "ad><bo", "dy>chunks</body></html>"],
    },
    // Longer than what the proxy holds back: it streams with the script after
    // the body's start tag, its length announced up front.
    { path: "/large", html: `<html><body>§${"x".repeat(5 * 1024 * 1024)}</body></html>` },
  ];
  const encoders = { gzip: zlib.gzipSync, deflate: zlib.deflateSync, br: zlib.brotliCompressSync };

  const pageRoute = (page) => (_request, response) => {
    const sent = Buffer.from(page.html.replace("§", ""));
    const headers = { "Content-Type": `${page.type ?? "text/html"}; charset=utf-8` };
    if (page.chunks) {
      response.writeHead(200, headers);
      const next = (i) => {
        if (i === page.chunks.length) return response.end();
        response.write(page.chunks[i], () => setTimeout(() => next(i + 1), 20));
      };
      return next(0);
    }
    const body = page.encoding ? encoders[page.encoding](sent) : sent;
    if (page.encoding) headers["Content-Encoding"] = page.encoding;
    headers["Content-Length"] = body.length;
    response.writeHead(200, headers);
    response.end(body);
  };

  const binary = randomBytes(300 * 1024);
  const mislabelled = Buffer.concat([Buffer.from("<head>"), Buffer.from([0]), randomBytes(4000)]);
  const passing = {
    "/logo.png": { type: "image/png", body: binary },
    "/mislabelled": { type: "text/html", body: mislabelled },
    "/not-gzip": { type: "text/html", encoding: "gzip", body: Buffer.from("<html><head></head>not gzip</html>") },
    "/zstd": { type: "text/html", encoding: "zstd", body: randomBytes(64) },
    "/missing": { type: "text/html", status: 404, body: Buffer.from("<html><head></head>gone</html>") },
  };
  const passingRoute = (item) => (_request, response) => {
    const headers = { "Content-Type": item.type, "Content-Length": item.body.length };
    if (item.encoding) headers["Content-Encoding"] = item.encoding;
    response.writeHead(item.status ?? 200, headers);
    response.end(item.body);
  };

  before(async () => {
    const routes = {};
    for (const page of pages) routes[page.path] = pageRoute(page);
    for (const [path, item] of Object.entries(passing)) routes[path] = passingRoute(item);
    routes["/echo"] = (request, response) => {
      const hash = createHash("sha256");
      let bytes = 0;
      request.on("data", (chunk) => {
        hash.update(chunk);
        bytes += chunk.length;
      });
      request.on("end", () => {
        response.writeHead(200, { "Content-Type": "application/json", "Set-Cookie": ["a=1", "b=2"] });
        response.end(JSON.stringify({ bytes, sha: hash.digest("hex"), headers: request.headers }));
      });
    };
    routes["/redirect"] = (request, response) => {
      response.writeHead(302, { Location: new URL(request.url, "http://x").searchParams.get("to") });
      response.end();
    };
    routes["/huge-header"] = (_request, response) => {
      response.writeHead(200, { "X-Huge": "h".repeat(100 * 1024) });
      response.end("never seen");
    };
    dev = await startDevServer(routes);
    proxy = await startProxy([`http://localhost:${dev.port}`, "9", "en", ""]);
  });

  after(async () => {
    await proxy?.stop();
    await dev?.close();
  });

  test("every HTML page gets the overlay's script once, where the page allows, with its new length", async () => {
    for (const page of pages) {
      const { status, headers, body } = await fetchRaw(`${proxy.url}${page.path}`, {
        headers: { "Accept-Encoding": "gzip, deflate, br" },
      });
      assert.equal(status, 200, page.path);
      assert.equal(body.toString(), page.html.replace("§", TAG), page.path);
      assert.equal(headers["content-encoding"], undefined, page.path);
      assert.equal(Number(headers["content-length"]), body.length, page.path);
    }
  });

  test("what is not a page to change passes byte for byte", async () => {
    for (const [path, item] of Object.entries(passing)) {
      const { status, headers, body } = await fetchRaw(`${proxy.url}${path}`);
      assert.equal(status, item.status ?? 200, path);
      assert.equal(sha(body), sha(item.body), path);
      assert.equal(headers["content-encoding"], item.encoding, path);
      assert.equal(Number(headers["content-length"]), item.body.length, path);
    }
    const fetched = await fetchRaw(`${proxy.url}/head`, { headers: { "Sec-Fetch-Dest": "empty" } });
    assert.equal(fetched.body.toString(), pages[0].html.replace("§", ""), "HTML a script fetched");
  });

  test("requests reach the development server as its own, bodies streamed", async () => {
    const upload = randomBytes(3 * 1024 * 1024);
    const origin = proxy.url;
    const answer = await fetchRaw(`${proxy.url}/echo?x=1`, {
      method: "POST",
      headers: {
        Origin: origin,
        Referer: `${origin}/some/page?q=1`,
        "Accept-Encoding": "gzip, zstd, br;q=0.9",
        Connection: "keep-alive, X-Hop",
        "X-Hop": "one connection only",
        "X-Custom": "kept",
      },
      // Written in pieces, without a length: the proxy passes it on chunked.
      body: (request) => {
        let at = 0;
        const next = () => {
          if (at >= upload.length) return request.end();
          request.write(upload.subarray(at, at + 256 * 1024), next);
          at += 256 * 1024;
        };
        next();
      },
    });
    assert.equal(answer.status, 200);
    assert.deepEqual(answer.headers["set-cookie"], ["a=1", "b=2"]);
    const echoed = JSON.parse(answer.body);
    assert.equal(echoed.bytes, upload.length);
    assert.equal(echoed.sha, sha(upload));
    assert.equal(echoed.headers.host, `localhost:${dev.port}`);
    assert.equal(echoed.headers.origin, `http://localhost:${dev.port}`);
    assert.equal(echoed.headers.referer, `http://localhost:${dev.port}/some/page?q=1`);
    assert.equal(echoed.headers["accept-encoding"], "gzip, br;q=0.9");
    assert.equal(echoed.headers["x-custom"], "kept");
    assert.equal(echoed.headers["x-hop"], undefined);

    const foreign = await fetchRaw(`${proxy.url}/echo`, {
      method: "POST",
      headers: { Origin: "http://elsewhere.test", Referer: "http://elsewhere.test/" },
    });
    assert.equal(JSON.parse(foreign.body).headers.origin, "http://elsewhere.test");
    assert.equal(JSON.parse(foreign.body).headers.referer, "http://elsewhere.test/");
  });

  test("a redirect to the development server comes back to the proxy under the name the browser used", async () => {
    const cases = [
      [`http://localhost:${dev.port}/next?a=1#top`, `${proxy.url}/next?a=1#top`],
      [`http://127.0.0.1:${dev.port}/x`, `${proxy.url}/x`],
      [`//localhost:${dev.port}/y`, `${proxy.url}/y`],
      ["/relative", "/relative"],
      [`https://localhost:${dev.port}/tls`, `https://localhost:${dev.port}/tls`],
      [`http://localhost:${dev.port + 1}/other`, `http://localhost:${dev.port + 1}/other`],
      ["http://elsewhere.test/z", "http://elsewhere.test/z"],
    ];
    for (const [location, expected] of cases) {
      const { status, headers } = await fetchRaw(`${proxy.url}/redirect?to=${encodeURIComponent(location)}`);
      assert.equal(status, 302, location);
      assert.equal(headers.location, expected, location);
    }
    const named = await fetchRaw(
      `http://127.0.0.1:${proxy.port}/redirect?to=${encodeURIComponent(`http://localhost:${dev.port}/n`)}`,
      { headers: { Host: `localhost:${proxy.port}` } },
    );
    assert.equal(named.headers.location, `http://localhost:${proxy.port}/n`);
  });

  test("foreign host names, absolute targets and CONNECT are refused without reaching the server", async () => {
    const before = dev.seen.length;
    const own = `127.0.0.1:${proxy.port}`;
    const close = "Connection: close\r\n\r\n";
    const cases = [
      [`GET /head HTTP/1.1\r\nHost: elsewhere.test\r\n${close}`, "HTTP/1.1 403 Forbidden"],
      [`GET /head HTTP/1.1\r\nHost: localhost:${dev.port}\r\n${close}`, "HTTP/1.1 403 Forbidden"],
      [`GET /head HTTP/1.0\r\n\r\n`, "HTTP/1.1 403 Forbidden"],
      [`GET http://${own}/head HTTP/1.1\r\nHost: ${own}\r\n${close}`, "HTTP/1.1 400 Bad Request"],
      [`GET http://localhost:${dev.port}/head HTTP/1.1\r\nHost: ${own}\r\n${close}`, "HTTP/1.1 400 Bad Request"],
      [`CONNECT localhost:${dev.port} HTTP/1.1\r\nHost: localhost:${dev.port}\r\n\r\n`, "HTTP/1.1 405 Method Not Allowed"],
      [
        `GET /socket HTTP/1.1\r\nHost: elsewhere.test\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n\r\n`,
        "HTTP/1.1 403 Forbidden",
      ],
      [`GET /__lumra/other HTTP/1.1\r\nHost: ${own}\r\n${close}`, "HTTP/1.1 404 Not Found"],
      [
        `GET /head HTTP/1.1\r\nHost: ${own}\r\nX-Long: ${"y".repeat(64 * 1024)}\r\n\r\n`,
        "HTTP/1.1 431 Request Header Fields Too Large",
      ],
    ];
    for (const [request, expected] of cases) {
      assert.equal(statusLine(await exchange(proxy.port, request)), expected, request.slice(0, 80));
    }
    assert.equal(dev.seen.length, before, "the development server saw none of them");

    const huge = await fetchRaw(`${proxy.url}/huge-header`);
    assert.equal(huge.status, 502, "an answer the proxy cannot read");
    const still = await fetchRaw(`${proxy.url}/head`);
    assert.equal(still.status, 200);
  });

  test("it printed its address once and nothing else", () => {
    assert.deepEqual(proxy.lines, [`LUMRA_PROXY_URL=${proxy.url}`]);
    assert.equal(proxy.running(), true);
  });
});

describe("edit proxy and a development server that goes away", () => {
  test("a 502 page while the server is down, its pages again once it is back", async () => {
    const routes = {
      "/": (_request, response) => {
        response.writeHead(200, { "Content-Type": "text/html" });
        response.end("<html><head></head>up</html>");
      },
    };
    let dev = await startDevServer(routes);
    const port = dev.port;
    const proxy = await startProxy([`http://localhost:${port}`, "9", "tr", ""]);
    try {
      assert.equal((await fetchRaw(`${proxy.url}/`)).status, 200);
      await dev.close();

      const page = await fetchRaw(`${proxy.url}/`, { headers: { Accept: "text/html,*/*" } });
      assert.equal(page.status, 502);
      assert.match(page.headers["content-type"], /^text\/html/);
      assert.match(page.body.toString(), /http-equiv="refresh"/);
      assert.match(page.body.toString(), /Ürünün sunucusu yanıt vermiyor/);
      const script = await fetchRaw(`${proxy.url}/src/main.js`, { headers: { Accept: "*/*" } });
      assert.equal(script.status, 502);
      assert.match(script.headers["content-type"], /^text\/plain/);

      dev = await startDevServer(routes, port);
      const back = await fetchRaw(`${proxy.url}/`);
      assert.equal(back.status, 200);
      assert.equal(back.body.toString(), `<html><head>${TAG}</head>up</html>`);
      assert.equal(proxy.running(), true);
    } finally {
      await proxy.stop();
      await dev.close();
    }
  });
});

describe("edit proxy and the name localhost", () => {
  // What localhost resolves to differs between machines: IPv6 only, or both
  // families with the server listening on one of them.
  test(
    "the server is reached on whichever address the name resolves to",
    { skip: process.getuid?.() !== 0 && "a private /etc/hosts needs root" },
    async () => {
      const folder = mkdtempSync(path.join(tmpdir(), "lumra-hosts-"));
      try {
        for (const [hosts, listening] of [
          ["::1 localhost\n127.0.0.1 localhost\n", "127.0.0.1"],
          ["::1 localhost\n127.0.0.1 localhost\n", "::1"],
          ["::1 localhost\n", "::1"],
        ]) {
          const hostsFile = path.join(folder, "hosts");
          writeFileSync(hostsFile, hosts);
          const dev = createServer((_request, response) => response.end(`served on ${listening}`));
          await new Promise((resolve) => dev.listen(0, listening, resolve));
          const proxy = await startProxy([`http://localhost:${dev.address().port}`, "9", "en", ""], { hostsFile });
          try {
            for (let i = 0; i < 2; i++) {
              const { status, body } = await fetchRaw(`${proxy.url}/`);
              assert.deepEqual([status, body.toString()], [200, `served on ${listening}`], hosts);
            }
          } finally {
            await proxy.stop();
            await new Promise((resolve) => dev.close(resolve));
          }
        }
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    },
  );
});

// Just enough of WebSocket framing for short messages.
function maskedFrame(text) {
  const payload = Buffer.from(text);
  const mask = randomBytes(4);
  return Buffer.concat([
    Buffer.from([0x81, 0x80 | payload.length]),
    mask,
    Buffer.from(payload.map((byte, i) => byte ^ mask[i % 4])),
  ]);
}
function readFrame(buffer) {
  if (buffer.length < 2) return null;
  const masked = (buffer[1] & 0x80) !== 0;
  const length = buffer[1] & 0x7f;
  const start = masked ? 6 : 2;
  if (buffer.length < start + length) return null;
  let payload = buffer.subarray(start, start + length);
  if (masked) payload = Buffer.from(payload.map((byte, i) => byte ^ buffer[2 + (i % 4)]));
  return { masked, text: payload.toString(), rest: buffer.subarray(start + length) };
}

describe("edit proxy and upgraded connections", () => {
  let dev, proxy;
  const serverSockets = [];
  const handshakes = [];

  before(async () => {
    dev = await startDevServer({});
    // An echo WebSocket server: every message comes back unmasked.
    dev.server.on("upgrade", (request, socket) => {
      handshakes.push(request.headers);
      const accept = createHash("sha1")
        .update(`${request.headers["sec-websocket-key"]}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`)
        .digest("base64");
      socket.write(
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
          `Sec-WebSocket-Accept: ${accept}\r\n\r\n`,
      );
      serverSockets.push(socket);
      let pending = Buffer.alloc(0);
      socket.on("error", () => {});
      // Like any WebSocket server, it finishes its side when the client has.
      socket.on("end", () => socket.end());
      socket.on("data", (data) => {
        pending = Buffer.concat([pending, data]);
        for (let frame = readFrame(pending); frame; frame = readFrame(pending)) {
          pending = frame.rest;
          const payload = Buffer.from(frame.text);
          socket.write(Buffer.concat([Buffer.from([0x81, payload.length]), payload]));
        }
      });
    });
    proxy = await startProxy([`http://localhost:${dev.port}`, "9", "en", ""]);
  });

  after(async () => {
    await proxy?.stop();
    await dev?.close();
  });

  // Opens a WebSocket through the proxy; answers the socket and a reader of
  // the next frame.
  async function openSocket() {
    const socket = net.connect(proxy.port, "127.0.0.1");
    socket.on("error", () => {});
    const key = randomBytes(16).toString("base64");
    socket.write(
      `GET /hmr?token=abc HTTP/1.1\r\nHost: 127.0.0.1:${proxy.port}\r\nOrigin: ${proxy.url}\r\n` +
        `Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`,
    );
    let received = Buffer.alloc(0);
    let wake = () => {};
    socket.on("data", (data) => {
      received = Buffer.concat([received, data]);
      wake();
    });
    const waitUntil = async (ready, what) => {
      const end = Date.now() + 10000;
      while (!ready()) {
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await Promise.race([new Promise((resolve) => (wake = resolve)), sleep(100)]);
      }
    };
    await waitUntil(() => received.includes("\r\n\r\n"), "the handshake's answer");
    const headEnd = received.indexOf("\r\n\r\n") + 4;
    const head = received.subarray(0, headEnd).toString();
    received = received.subarray(headEnd);
    const nextFrame = async () => {
      await waitUntil(() => readFrame(received), "a frame");
      const frame = readFrame(received);
      received = frame.rest;
      return frame;
    };
    return { socket, head, key, nextFrame };
  }

  const closed = (socket) =>
    Promise.race([
      new Promise((resolve) => (socket.destroyed ? resolve() : socket.once("close", resolve))),
      sleep(5000).then(() => {
        throw new Error("the other end stayed open");
      }),
    ]);

  test("an echo WebSocket works through the proxy, and either end closing closes the other", async () => {
    const first = await openSocket();
    assert.match(first.head, /^HTTP\/1\.1 101 /);
    const accept = createHash("sha1").update(`${first.key}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`).digest("base64");
    assert.match(first.head, new RegExp(`Sec-WebSocket-Accept: ${accept.replace(/[+/]/g, "\\$&")}`));
    assert.equal(handshakes[0].host, `localhost:${dev.port}`);
    assert.equal(handshakes[0].origin, `http://localhost:${dev.port}`);

    for (const text of ["hello through the proxy", "and back again"]) {
      first.socket.write(maskedFrame(text));
      const frame = await first.nextFrame();
      assert.deepEqual([frame.text, frame.masked], [text, false]);
    }
    first.socket.destroy();
    await closed(serverSockets[0]);

    const second = await openSocket();
    second.socket.write(maskedFrame("ping"));
    assert.equal((await second.nextFrame()).text, "ping");
    serverSockets[1].destroy();
    await closed(second.socket);
  });

  test("an upgrade while the server is down gets a 502 and the proxy stays", async () => {
    const down = await startDevServer({});
    const port = down.port;
    await down.close();
    const lone = await startProxy([`http://127.0.0.1:${port}`, "9", "en", ""]);
    try {
      const answer = await exchange(
        lone.port,
        `GET /hmr HTTP/1.1\r\nHost: 127.0.0.1:${lone.port}\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n\r\n`,
      );
      assert.equal(statusLine(answer), "HTTP/1.1 502 Bad Gateway");
      assert.equal(lone.running(), true);
    } finally {
      await lone.stop();
    }
  });
});

describe("edit proxy overlay in the browser", () => {
  const project = "/home/user/LumraProjects/demo";
  const productPage = `<!doctype html><html><head><title>Demo product</title></head>
<body style="margin:0">
<main style="width:380px;padding:20px">
  <h1>Demo</h1>
  <button id="buy">  Buy
     now </button>
  <section class="card hero"><p>First</p><p>Second <b>bold</b></p></section>
  <a id="away" href="/elsewhere">Away</a>
</main>
<script>
  window.clicks = 0;
  document.getElementById("buy").addEventListener("click", () => window.clicks++);
</script>
</body></html>`;
  let dev, desktop, proxy, browser;

  before(async () => {
    dev = await startDevServer({
      "/": (_request, response) => {
        response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
        response.end(productPage);
      },
    });
    desktop = await EditDesktop.start(project);
    proxy = await startProxy([`http://localhost:${dev.port}`, String(desktop.port), "en", desktop.sid]);
    browser = await launchChromium("edit-proxy");
  });

  after(async () => {
    await browser?.close();
    await proxy?.stop();
    await desktop?.stop();
    await dev?.close();
  });

  // The product through the proxy, opened under the name localhost, and the
  // panel's frame once it has loaded.
  async function openProduct(panelQuery, at = proxy) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1200, height: 800 });
    const panel = desktop.panelUrl(panelQuery);
    const framed = page.waitForFrame((f) => f.url() === panel, { timeout: 10000 });
    await page.goto(`http://localhost:${at.port}/`);
    const frame = await framed;
    await frame.waitForSelector("#send");
    return { page, frame };
  }

  const markCount = (frame) => frame.$$eval(".mark", (marks) => marks.length);

  test("picked elements reach the panel instead of the page, and their notes reach the desktop", async () => {
    const { page, frame } = await openProduct(`lang=en&s=${desktop.sid}`);
    assert.equal(await page.$$eval('script[src="/__lumra/overlay.js"]', (s) => s.length), 1);
    assert.equal(await page.$eval("pierce/.handle", (h) => h.textContent), "Hide panel");

    await frame.click("#mk");
    await hoverUntilOutlined(page, "#buy");
    const [outline, target] = await page.evaluate(() => {
      const rect = (e) => {
        const r = e.getBoundingClientRect();
        return [r.left, r.top, r.width, r.height].map(Math.round);
      };
      const overlay = document.querySelector("lumra-overlay").shadowRoot;
      return [rect(overlay.querySelector(".outline")), rect(document.getElementById("buy"))];
    });
    assert.deepEqual(outline, target);

    await page.click("#buy");
    await page.click("section.card p:nth-of-type(2)");
    await page.click("#away");
    await frame.waitForFunction(() => document.querySelectorAll(".mark").length === 3, { timeout: 5000 });
    assert.deepEqual(
      await frame.$$eval(".mark-label", (labels) => labels.map((l) => l.textContent)),
      ["1. <button> \u201cBuy now\u201d", "2. <p> \u201cSecond bold\u201d", "3. <a> \u201cAway\u201d"],
    );
    assert.equal(await page.evaluate(() => window.clicks), 0, "the page saw no click");
    assert.equal(page.url(), `http://localhost:${proxy.port}/`, "the link was not followed");

    const areas = await frame.$$(".mark textarea");
    await areas[0].type("make it green");
    await areas[1].type("bigger");
    await frame.click("#send");
    const event = await desktop.nextEvent();
    assert.equal(event.project, project);
    assert.equal(
      event.note,
      [
        "Marked elements (on the live product):",
        "- Mark 1 (<button> #buy, text: Buy now): make it green",
        "- Mark 2 (<p> body > main > section.card.hero > p:nth-of-type(2), text: Second bold): bigger",
      ].join("\n"),
    );
    desktop.ack(event.id, "accepted");
    await frame.waitForFunction(
      () => document.getElementById("s").textContent === "Sent. See progress on the desktop.",
      { timeout: 10000 },
    );

    // The panel ended marking after sending: the page has its clicks back.
    await page.click("#buy");
    await page.waitForFunction(() => window.clicks === 1, { timeout: 5000 });
    await page.close();
  });

  test("the handle hides the panel and ends marking there, and is never picked itself", async () => {
    const { page, frame } = await openProduct(`lang=en&s=${desktop.sid}`);
    await frame.click("#mk");
    await hoverUntilOutlined(page, "#buy");

    await page.click("pierce/.handle");
    await frame.waitForFunction(() => document.getElementById("mk").textContent === "🖍 Start marking", {
      timeout: 5000,
    });
    assert.equal(await markCount(frame), 0, "the handle was not picked");
    assert.deepEqual(
      await page.$eval("pierce/.handle", (h) => [h.textContent, h.getAttribute("aria-expanded")]),
      ["Open the edit panel", "false"],
    );
    assert.equal(await page.$eval("pierce/.box", (b) => getComputedStyle(b).display), "none");
    assert.equal(await outlineShown(page), false);
    await page.click("#buy");
    await page.waitForFunction(() => window.clicks === 1, { timeout: 5000 });

    await page.click("pierce/.handle");
    assert.equal(await page.$eval("pierce/.box", (b) => getComputedStyle(b).display), "block");
    assert.equal(await page.$eval("pierce/.handle", (h) => h.textContent), "Hide panel");
    await page.close();
  });

  test("a marking message from anywhere but the panel changes nothing", async () => {
    const { page, frame } = await openProduct(`lang=en&s=${desktop.sid}`);
    await page.evaluate(() => window.postMessage({ type: "lumra-active", on: true }, "*"));
    await sleep(200);
    const box = await (await page.$("#buy")).boundingBox();
    await page.mouse.move(box.x + 5, box.y + 5);
    assert.equal(await outlineShown(page), false);
    await page.click("#buy");
    await page.waitForFunction(() => window.clicks === 1, { timeout: 5000 });
    assert.equal(await markCount(frame), 0);
    await page.close();
  });

  test("in Turkish, and without a panel identity, the frame still names the edit server by address", async () => {
    const turkish = await startProxy([`http://localhost:${dev.port}`, String(desktop.port), "tr", ""]);
    try {
      const { page, frame } = await openProduct("lang=tr&s=", turkish);
      assert.equal(await frame.$eval("h1", (h) => h.textContent), "Lumra — Düzelt");
      assert.equal(await page.$eval("pierce/.handle", (h) => h.textContent), "Paneli gizle");
      assert.equal(await page.$eval("pierce/iframe", (f) => f.title), "Lumra düzeltme paneli");
      await page.click("pierce/.handle");
      assert.equal(await page.$eval("pierce/.handle", (h) => h.textContent), "Düzeltme panelini aç");
      await page.close();
    } finally {
      await turkish.stop();
    }
  });
});
