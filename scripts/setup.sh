#!/usr/bin/env bash
# Installs every Debian and npm package the project needs. Idempotent: quick
# when everything is already in place.
set -euo pipefail
cd "$(dirname "$0")/.."

DEBIAN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev
  libbrotli-dev nlohmann-json3-dev libgtest-dev libbenchmark-dev
  emscripten node-acorn unicode-data glpk-utils
  nodejs npm
  xvfb xauth x11-utils xdotool xclip imagemagick webkit2gtk-driver openbox
  postgresql
)

missing=()
for p in "${DEBIAN_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# nodejs and npm may come from outside Debian on some machines; keep what works.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi
if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  # Another install may hold the package lock for a while: wait for it.
  for attempt in $(seq 30); do
    if apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null; then
      break
    fi
    ((attempt < 30)) || exit 1
    echo "apt is busy; trying again in 10 s"
    sleep 10
  done
fi

# Debian 12's own nodejs is 18.x, too old for the build and test tools, and
# some newer lines (21, 22 before 22.13, 23) are refused by the locked packages:
# say so plainly instead of letting npm or vite fail later with an unclear error.
node scripts/check-node.cjs || exit 1

# npm ci only when the lock file changed since the last install.
for dir in frontend e2e backend; do
  [[ -f "$dir/package-lock.json" ]] || continue
  stamp="$dir/node_modules/.lock-stamp"
  sum=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
  if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$sum" ]]; then
    echo "Installing npm packages in $dir"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    echo "$sum" > "$stamp"
  fi
done
