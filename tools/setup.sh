#!/usr/bin/env bash
# Installs everything Lumra needs to build, run and test on Debian, then builds
# it: everything, or only the given target and what it needs. Safe to run
# again: only what is missing is installed.
# Usage: tools/setup.sh [debug|release] [target]   (default: release, everything)
set -euo pipefail

preset="${1:-release}"
target="${2:-}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev
  nlohmann-json3-dev libsimdjson-dev libgtest-dev libgmock-dev
  libsecret-1-dev libcpp-httplib-dev libssl-dev libsqlite3-dev libcurl4-openssl-dev libutf8proc-dev
  libpcre2-dev libzip-dev sqlite3 postgresql libpq-dev
  clang libclang-rt-14-dev lld chromium
  xvfb xauth fonts-dejavu-core procps
  dbus gnome-keyring
  openjdk-17-jdk-headless
)

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
command -v node >/dev/null && command -v npm >/dev/null || missing+=(nodejs npm)
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_if_needed apt-get update -qq
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# npm packages, from the lockfiles; skipped when already in place.
for folder in ui tests/e2e tools/claude-cli; do
  if [ ! -f "$root/$folder/node_modules/.package-lock.json" ] ||
     [ "$root/$folder/package-lock.json" -nt "$root/$folder/node_modules/.package-lock.json" ]; then
    (cd "$root/$folder" && npm ci --no-audit --no-fund --loglevel=error)
  fi
done

# The pinned Claude Code CLI the tests run: its native program is put in
# place by the package's own install step, which some npm versions skip.
claude="$root/tools/claude-cli/node_modules/.bin/claude"
if ! "$claude" --version >/dev/null 2>&1; then
  (cd "$root/tools/claude-cli" && node node_modules/@anthropic-ai/claude-code/install.cjs)
  "$claude" --version >/dev/null
fi

cd "$root"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" ${target:+--target "$target"}
