#!/usr/bin/env bash
# The local test backend: PostgreSQL 15 in a fresh private folder plus the
# node stand-in of the table and sign-in interfaces (backend/server.mjs), at
# the address and key of frontend/.env.
#
#   scripts/backend.sh start      new database from backend/schema.sql, then the stand-in
#   scripts/backend.sh stop       stand-in and database; the folder is removed
#   scripts/backend.sh status     exit 0 when both run, 3 otherwise
#   scripts/backend.sh api-stop   only the stand-in (the database and its state stay)
#   scripts/backend.sh api-start  only the stand-in again
#
# Under root the database runs as the user postgres. Secrets made at start (the
# database password, the token-signing key) stay in out/backend/, mode 0600.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

PG_BIN=/usr/lib/postgresql/15/bin
STATE_DIR="$repo/out/backend"
STATE_FILE="$STATE_DIR/state.env"
LOG_FILE="$STATE_DIR/stand-in.log"

env_value() { sed -n "s/^$1=\"\(.*\)\"$/\1/p" "$repo/frontend/.env"; }
API_URL=$(env_value PUBLIC_SUPABASE_URL)
API_KEY=$(env_value PUBLIC_SUPABASE_PUBLISHABLE_KEY)
API_PORT=${API_URL##*:}
API_PORT=${API_PORT%%/*}

as_db_owner() {
  if [[ $EUID -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

random_text() { node -e 'process.stdout.write(require("crypto").randomBytes(32).toString("hex"))'; }
free_port() {
  node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{process.stdout.write(String(s.address().port));s.close()})'
}

load_state() {
  [[ -f "$STATE_FILE" ]] || return 1
  # shellcheck source=/dev/null
  source "$STATE_FILE"
}

db_running() { load_state && as_db_owner "$PG_BIN/pg_ctl" -D "$DATA_DIR/pg" status >/dev/null 2>&1; }
api_pid() { load_state && [[ -n "${API_PID:-}" ]] && kill -0 "$API_PID" 2>/dev/null && echo "$API_PID"; }
api_healthy() { curl_like "http://127.0.0.1:$API_PORT/__test/health" >/dev/null 2>&1; }
curl_like() { node -e 'fetch(process.argv[1]).then(r=>process.exit(r.ok?0:1),()=>process.exit(1))' "$1"; }

api_start() {
  load_state || { echo "backend: no database; run start" >&2; exit 1; }
  if api_pid >/dev/null; then return 0; fi
  if api_healthy; then echo "backend: port $API_PORT is taken by another server" >&2; exit 1; fi
  [[ -d backend/node_modules ]] || (cd backend && npm ci --no-audit --no-fund --loglevel=error)
  DATABASE_URL="postgresql://authenticator:$DB_PASSWORD@127.0.0.1:$PG_PORT/postgres" \
    PORT="$API_PORT" HOST=127.0.0.1 API_KEY="$API_KEY" JWT_SECRET="$JWT_SECRET" \
    ALLOWED_REDIRECTS="zelbora://auth-callback" ALLOWED_ORIGINS="app://localhost" \
    setsid node backend/server.mjs >>"$LOG_FILE" 2>&1 </dev/null &
  local pid=$!
  sed -i '/^API_PID=/d' "$STATE_FILE"
  echo "API_PID=$pid" >>"$STATE_FILE"
  for _ in $(seq 100); do
    if api_healthy; then echo "backend: stand-in on $API_URL"; return 0; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "backend: the stand-in did not start; see $LOG_FILE" >&2
  exit 1
}

api_stop() {
  local pid
  if pid=$(api_pid); then
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  fi
  if load_state; then sed -i '/^API_PID=/d' "$STATE_FILE"; fi
}

start() {
  if db_running; then api_start; return; fi
  [[ -f "$STATE_FILE" ]] && stop
  mkdir -p "$STATE_DIR"
  chmod 700 "$STATE_DIR"
  local data_dir pg_port
  data_dir=$(mktemp -d /tmp/zelbora-backend.XXXXXX)
  [[ $EUID -eq 0 ]] && chown postgres: "$data_dir"
  chmod 700 "$data_dir"
  pg_port=$(free_port)
  (umask 077 && cat >"$STATE_FILE" <<EOF
DATA_DIR=$data_dir
PG_PORT=$pg_port
DB_PASSWORD=$(random_text)
JWT_SECRET=$(random_text)
EOF
  )
  load_state
  as_db_owner "$PG_BIN/initdb" -D "$DATA_DIR/pg" -U postgres --auth-local=peer --auth-host=scram-sha-256 \
    --no-sync -E UTF8 --locale=C.UTF-8 >"$STATE_DIR/initdb.log" 2>&1 \
    || { cat "$STATE_DIR/initdb.log" >&2; exit 1; }
  as_db_owner "$PG_BIN/pg_ctl" -D "$DATA_DIR/pg" -w -l "$DATA_DIR/postgres.log" \
    -o "-c listen_addresses=127.0.0.1 -c port=$PG_PORT -c unix_socket_directories=$DATA_DIR -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >/dev/null
  as_db_owner "$PG_BIN/psql" -h "$DATA_DIR" -p "$PG_PORT" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
    <<EOF >/dev/null
$(cat backend/schema.sql)
ALTER ROLE authenticator PASSWORD '$DB_PASSWORD';
EOF
  echo "backend: PostgreSQL on 127.0.0.1:$PG_PORT"
  api_start
}

stop() {
  api_stop
  if load_state; then
    if [[ -d "$DATA_DIR/pg" ]]; then
      as_db_owner "$PG_BIN/pg_ctl" -D "$DATA_DIR/pg" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$DATA_DIR"
    rm -f "$STATE_FILE"
  fi
}

status() {
  local db=stopped api=stopped
  db_running && db="running on 127.0.0.1:$PG_PORT"
  api_pid >/dev/null && api="running on $API_URL"
  echo "database: $db"
  echo "stand-in: $api"
  [[ $db != stopped && $api != stopped ]] || exit 3
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status) status ;;
  api-stop) api_stop ;;
  api-start) api_start ;;
  *) echo "usage: $0 start|stop|status|api-stop|api-start" >&2; exit 2 ;;
esac
