#!/usr/bin/env bash
# Sets everything up, builds Lumra and runs every test: the unit tests
# (ctest) and the end-to-end tests against the real executable. Ends with
# the line "N passed, N failed".
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" debug || { echo "0 passed, 1 failed"; exit 1; }

results="$root/build/debug/test-results"
rm -rf "$results" && mkdir -p "$results"
passed=0
failed=0

echo "== Unit tests"
(cd "$root" && ctest --preset debug -j2 --output-junit "$results/unit.xml") | tee "$results/unit.log" | grep -vE '^ +(Start|[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed)' || true
unit_total=$(grep -oE 'tests="[0-9]+"' "$results/unit.xml" | head -1 | grep -oE '[0-9]+' || echo 0)
unit_failed=$(grep -oE 'failures="[0-9]+"' "$results/unit.xml" | head -1 | grep -oE '[0-9]+' || echo 1)
[ -f "$results/unit.xml" ] || unit_failed=1
passed=$((passed + unit_total - unit_failed))
failed=$((failed + unit_failed))

# The npm packages of the end-to-end Vite product, in a cache of the
# project's own: the test installs them from there with npm offline.
npm_cache="$root/build/npm-cache"
vite_product="$root/tests/e2e/fixtures/vite-product"
if [ ! -f "$npm_cache/.filled" ] || [ "$vite_product/package-lock.json" -nt "$npm_cache/.filled" ]; then
  fill=$(mktemp -d)
  cp "$vite_product/package.json" "$vite_product/package-lock.json" "$fill/"
  (cd "$fill" && npm ci --cache "$npm_cache" --ignore-scripts --no-audit --no-fund --loglevel=error) &&
    touch "$npm_cache/.filled"
  rm -rf "$fill"
fi

echo "== End-to-end tests"
(cd "$root/tests/e2e" && LUMRA_EXECUTABLE="$root/build/debug/lumra" LUMRA_MODEL_API_FAKE="$root/build/debug/lumra_model_api_fake" \
  LUMRA_NPM_CACHE="$npm_cache" node --test --test-concurrency=1 \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$results/e2e.tap" ./*.test.mjs)
e2e_pass=$(grep -E '^# pass ' "$results/e2e.tap" | grep -oE '[0-9]+' || echo 0)
e2e_fail=$(grep -E '^# fail ' "$results/e2e.tap" | grep -oE '[0-9]+' || echo 1)
[ -s "$results/e2e.tap" ] || e2e_fail=1
passed=$((passed + e2e_pass))
failed=$((failed + e2e_fail))

echo "== Fuzzing (${LUMRA_FUZZ_SECONDS:=20} s a target)"
fuzz_pass=0
fuzz_fail=0
if CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DLUMRA_BUILD_FUZZERS=ON -DLUMRA_BUILD_TESTS=OFF >"$results/fuzz-configure.log" 2>&1; then
  for target in edit_request_fuzzer projects_root_fuzzer stream_line_fuzzer; do
    if LUMRA_FUZZ_SECONDS="$LUMRA_FUZZ_SECONDS" cmake --build "$root/build/fuzz" --target "run_$target" -j2 \
         >"$results/$target.log" 2>&1; then
      echo "  ok: $target"
      fuzz_pass=$((fuzz_pass + 1))
    else
      echo "  FAILED: $target (see $results/$target.log)"
      tail -n 30 "$results/$target.log"
      fuzz_fail=$((fuzz_fail + 1))
    fi
  done
else
  echo "  FAILED: configuring the fuzz build (see $results/fuzz-configure.log)"
  fuzz_fail=1
fi
passed=$((passed + fuzz_pass))
failed=$((failed + fuzz_fail))

echo
echo "unit: $((unit_total - unit_failed)) passed, $unit_failed failed; end-to-end: $e2e_pass passed, $e2e_fail failed;" \
  "fuzzing: $fuzz_pass passed, $fuzz_fail failed"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
