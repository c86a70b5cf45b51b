#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test suite.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
scripts/build.sh || exit 1

status=0
echo "== Node.js range (npm's own engine check, offline)"
node --test scripts/tests/ || status=1

echo "== Native tests (CTest)"
ctest --test-dir out --output-on-failure -j"$(nproc)" || status=1

echo "== Front-end lint (import boundaries) and type check (svelte-check)"
(cd frontend && npm run lint) || status=1

echo "== Front-end tests (Vitest)"
(cd frontend && npx vitest run) || status=1

echo "== Local backend"
# The backend listens on the fixed port of frontend/.env: a second run on this
# machine waits here instead of failing on a taken port.
exec 9>/tmp/zelbora-backend.lock
flock 9
trap 'scripts/backend.sh stop' EXIT
trap 'exit 130' INT TERM
scripts/backend.sh start || exit 1

echo "== Backend contract tests"
(cd backend && npm test) || status=1

if [[ -f e2e/package.json ]]; then
  echo "== End-to-end tests (real program under Xvfb)"
  (cd e2e && npm test) || status=1
fi
exit $status
