#!/usr/bin/env bash
# Sets everything up, builds Lumra (the program alone, not the tests) and
# starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" release lumra
# Chromium's sandbox refuses to run as root.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Lumra inside a virtual one (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1400x1000x24" "$root/build/release/lumra" "$@"
fi
exec "$root/build/release/lumra" "$@"
