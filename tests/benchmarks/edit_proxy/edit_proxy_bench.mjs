// The edit proxy against direct access to a development server on the same
// machine: what the proxy adds to each small module request, and what it does
// to a large download (rate, and the proxy's memory while it streams).
//
//   node tests/benchmarks/edit_proxy/edit_proxy_bench.mjs [requests=500] [megabytes=50] [rounds=5]
//
// The proxy is the build's copy (LUMRA_EXECUTABLE's resources folder, by
// default build/debug), run with this Node.js or LUMRA_PROXY_NODE.
import { randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import http from "node:http";
import { startProxy } from "../../e2e/lib/edit_proxy.mjs";

const requests = Number(process.argv[2] ?? 500);
const megabytes = Number(process.argv[3] ?? 50);
const rounds = Number(process.argv[4] ?? 5);

// A module as a development server serves it (about 1.5 KB), a page that
// gets the overlay's script, and a large file written in 64 KiB pieces.
const moduleSource = Buffer.from(
  `import { h } from "/node_modules/.vite/deps/preact.js";\n${"export const value = 'x'.repeat(40);\n".repeat(40)}`,
);
const page = Buffer.from(
  '<!doctype html><html><head><title>Demo</title><script type="module" src="/src/main.js"></script></head>' +
    `<body>${"<p>paragraph</p>".repeat(1200)}</body></html>`,
);
const piece = randomBytes(64 * 1024);
const bigBytes = megabytes * 1024 * 1024;

const server = http.createServer((request, response) => {
  if (request.url === "/src/module.js") {
    response.writeHead(200, { "Content-Type": "text/javascript", "Content-Length": moduleSource.length });
    return response.end(moduleSource);
  }
  if (request.url === "/") {
    response.writeHead(200, { "Content-Type": "text/html", "Content-Length": page.length });
    return response.end(page);
  }
  response.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": bigBytes });
  let sent = 0;
  const more = () => {
    while (sent < bigBytes) {
      const n = Math.min(piece.length, bigBytes - sent);
      sent += n;
      if (!response.write(n === piece.length ? piece : piece.subarray(0, n))) return response.once("drain", more);
    }
    response.end();
  };
  more();
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const direct = `http://127.0.0.1:${server.address().port}`;
const proxy = await startProxy([direct, "9", "en", ""]);

// One keep-alive agent per side, as a browser keeps its connections.
const agents = { direct: new http.Agent({ keepAlive: true }), proxy: new http.Agent({ keepAlive: true }) };
const bases = { direct, proxy: proxy.url };

function get(side, path, onData = () => {}) {
  return new Promise((resolve, reject) => {
    const request = http.get(`${bases[side]}${path}`, { agent: agents[side], timeout: 30000 }, (response) => {
      let bytes = 0;
      response.on("data", (chunk) => {
        bytes += chunk.length;
        onData(bytes);
      });
      response.on("end", () =>
        response.statusCode === 200 ? resolve(bytes) : reject(new Error(`${path}: ${response.statusCode}`)),
      );
      response.on("error", reject);
    });
    request.on("timeout", () => request.destroy(new Error(`${path}: no answer in time`)));
    request.on("error", reject);
  });
}

// The proxy's resident memory (VmRSS) or its high-water mark (VmHWM), in KiB.
const rssKiB = (field) =>
  Number(new RegExp(`${field}:\\s+(\\d+)`).exec(readFileSync(`/proc/${proxy.pid}/status`, "utf8"))[1]);
const percentile = (values, p) =>
  [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const median = (values) => percentile(values, 0.5);

// `requests` requests one after the other; answers each one's time in ms.
async function sequential(side, path) {
  const times = [];
  for (let i = 0; i < requests; i++) {
    const start = process.hrtime.bigint();
    await get(side, path);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return times;
}

// `requests` requests over six connections at once, as a browser loads a
// page's modules; answers the wall time in ms.
async function parallel(side, path) {
  let next = 0;
  const start = process.hrtime.bigint();
  await Promise.all(
    Array.from({ length: 6 }, async () => {
      while (next++ < requests) await get(side, path);
    }),
  );
  return Number(process.hrtime.bigint() - start) / 1e6;
}

let rssBeforeDownloads = 0;
async function download(side) {
  if (side === "proxy" && !rssBeforeDownloads) rssBeforeDownloads = rssKiB("VmRSS");
  let peak = 0;
  const sample = () => (peak = Math.max(peak, rssKiB("VmRSS")));
  const start = process.hrtime.bigint();
  let lastSample = 0;
  const bytes = await get(side, "/big.bin", (sofar) => {
    if (side === "proxy" && sofar - lastSample >= 1024 * 1024) {
      lastSample = sofar;
      sample();
    }
  });
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  if (bytes !== bigBytes) throw new Error(`${side}: ${bytes} bytes of ${bigBytes}`);
  return { mbPerSecond: megabytes / seconds, peakKiB: peak };
}

// Warm both paths (connections, the JIT) before measuring.
for (const side of ["direct", "proxy"]) {
  for (let i = 0; i < 50; i++) await get(side, "/src/module.js");
  await get(side, "/");
}

const results = {};
for (const side of ["direct", "proxy"]) results[side] = { module: [], page: [], parallel: [], download: [] };
const rssBefore = rssKiB("VmRSS");
for (let round = 0; round < rounds; round++) {
  for (const side of round % 2 ? ["proxy", "direct"] : ["direct", "proxy"]) {
    results[side].module.push(...(await sequential(side, "/src/module.js")));
    results[side].page.push(...(await sequential(side, "/")));
    results[side].parallel.push(await parallel(side, "/src/module.js"));
    results[side].download.push(await download(side));
  }
}
const rssAfter = rssKiB("VmRSS");

const ms = (value) => `${value.toFixed(3)} ms`;
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
console.log(`${requests} requests a round, ${rounds} rounds, ${megabytes} MB download, client on ${process.version}`);
console.log("| measure | direct | through the proxy | added |");
console.log("|---|---|---|---|");
for (const [name, key] of [
  ["module (1.5 KB), median", "module"],
  ["page (20 KB HTML, script added), median", "page"],
]) {
  const d = median(results.direct[key]);
  const p = median(results.proxy[key]);
  console.log(`| ${name} | ${ms(d)} | ${ms(p)} | ${ms(p - d)} |`);
  const d95 = percentile(results.direct[key], 0.95);
  const p95 = percentile(results.proxy[key], 0.95);
  console.log(`| ${name.replace("median", "95th percentile")} | ${ms(d95)} | ${ms(p95)} | ${ms(p95 - d95)} |`);
}
const dp = median(results.direct.parallel);
const pp = median(results.proxy.parallel);
console.log(`| ${requests} modules over 6 connections, median round | ${ms(dp)} | ${ms(pp)} | ${ms(pp - dp)} |`);
const dr = median(results.direct.download.map((r) => r.mbPerSecond));
const pr = median(results.proxy.download.map((r) => r.mbPerSecond));
const share = ((pr / dr) * 100).toFixed(0);
console.log(`| ${megabytes} MB download, median rate | ${dr.toFixed(0)} MB/s | ${pr.toFixed(0)} MB/s | ${share} % of direct |`);
const peak = Math.max(...results.proxy.download.map((r) => r.peakKiB));
console.log(
  `proxy RSS: ${mib(rssBefore)} before the rounds, ${mib(rssBeforeDownloads)} before its first download, ` +
    `at most ${mib(peak)} during the downloads, ${mib(rssAfter)} after; high-water mark ${mib(rssKiB("VmHWM"))}`,
);

await proxy.stop();
for (const agent of Object.values(agents)) agent.destroy();
server.close();
