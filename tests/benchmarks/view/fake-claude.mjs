#!/usr/bin/env node
// A stand-in for the agent CLI that floods the build with output: a build
// pass prints LINES_PER_SECOND stream-json lines a second for SECONDS
// seconds and leaves a product whose build and tests pass at once; every
// other run answers at once.
import { writeFileSync } from "node:fs";

const args = process.argv.slice(2);
const rate = Number(process.env.LINES_PER_SECOND ?? 5000);
const seconds = Number(process.env.SECONDS_OF_OUTPUT ?? 10);
const result = (text) =>
  JSON.stringify({ type: "result", subtype: "success", is_error: false, result: text, total_cost_usd: 0.1, num_turns: 1 });

if (args[0] === "--version") {
  console.log("2.1.347 (Claude Code)");
} else if (!args.includes("stream-json")) {
  const review = args[args.indexOf("--max-turns") + 1] === "10";
  const spec =
    "# Sayaç\n\n```json\n" +
    JSON.stringify({ backend: false, archetype: "landing", plan: ["Kur", "Test et"], feasibility: "full" }) +
    "\n```\n";
  process.stdin.resume();
  process.stdin.on("end", () => console.log(result(review ? 'Temiz. {"verdict":"clean","summary":"Yok."}' : spec)));
} else {
  process.stdin.resume();
  process.stdin.on("end", async () => {
    const batch = rate / 20;
    let n = 0;
    for (let tick = 0; tick < seconds * 20; tick++) {
      let out = "";
      for (let i = 0; i < batch; i++, n++) {
        out +=
          JSON.stringify({
            type: "assistant",
            message: { content: [{ type: "tool_use", name: "Write", input: { file_path: `/p/src/f${n % 50}.js`, content: `// ${n}\n` } }] },
          }) + "\n";
      }
      process.stdout.write(out);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    writeFileSync("package.json", JSON.stringify({ scripts: { build: "node -e 0", test: "node -e 0" } }));
    console.log(result("Bitti."));
  });
}
