#!/usr/bin/env bash
# Installs what is needed, builds everything and starts Zelbora.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: starting Zelbora under Xvfb (virtual screen :99 style, not visible)."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" out/shell/zelbora "$@"
fi
exec out/shell/zelbora "$@"
