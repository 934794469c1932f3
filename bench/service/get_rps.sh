#!/usr/bin/env bash
# Small GET requests per second against the stand-in service (release build), with wrk.
# Usage: bench/service/get_rps.sh [path-to-nimbrel-service] [seconds] [connections]
set -euo pipefail
cd "$(dirname "$0")/../.."

BIN="${1:-build/bin/nimbrel-service}"
SECONDS_TO_RUN="${2:-5}"
CONNECTIONS="${3:-32}"
[ -x "$BIN" ] || { echo "get_rps: $BIN not built (make native)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "get_rps: wrk not installed (tools/bootstrap.sh)" >&2; exit 1; }

DATA="$(mktemp -d)"
OUT="$(mktemp)"
cleanup() {
  [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null || true
  rm -rf "$DATA" "$OUT"
}
trap cleanup EXIT

"$BIN" --listen 127.0.0.1:0 --data "$DATA" >"$OUT" 2>&1 &
PID=$!
for _ in $(seq 100); do
  grep -q '^listening on ' "$OUT" && break
  sleep 0.05
done
ORIGIN="$(sed -n 's/^listening on //p' "$OUT" | head -1)"
[ -n "$ORIGIN" ] || { echo "get_rps: service did not start:" >&2; cat "$OUT" >&2; exit 1; }

echo "# GET /api/v1/client-version, ${CONNECTIONS} connections, ${SECONDS_TO_RUN}s, $(nproc) cores"
wrk -t2 -c"$CONNECTIONS" -d"${SECONDS_TO_RUN}s" --latency "$ORIGIN/api/v1/client-version"
