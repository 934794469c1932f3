#!/usr/bin/env bash
# Starts the local stand-in service (unless one already answers on its port) and opens the app.
set -euo pipefail
cd "$(dirname "$0")/.."

LISTEN=${NIMBREL_SERVICE_LISTEN:-127.0.0.1:3000}
DATA=${NIMBREL_SERVICE_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/nimbrel-service}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "nimbrel: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Run it inside a desktop session, or under a virtual display: xvfb-run -a make run" >&2
  exit 1
fi

service_pid=""
cleanup() { [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true; }
trap cleanup EXIT INT TERM

if [ -x build/bin/nimbrel-service ]; then
  if curl -fsS "http://$LISTEN/api/client-version" >/dev/null 2>&1; then
    echo "run: a stand-in service already answers on $LISTEN; using it"
  else
    mkdir -p "$DATA"
    build/bin/nimbrel-service --listen "$LISTEN" --data "$DATA" --seed demo-activity &
    service_pid=$!
    for _ in $(seq 1 100); do
      curl -fsS "http://$LISTEN/api/client-version" >/dev/null 2>&1 && break
      kill -0 "$service_pid" 2>/dev/null || { echo "run: the stand-in service failed to start" >&2; exit 1; }
      sleep 0.1
    done
    echo "run: stand-in service on http://$LISTEN (data in $DATA)"
  fi
fi

# Register the "nimbrel" and "nimbrel-preview" link schemes for this user.
[ -x tools/desktop/install.sh ] && bash tools/desktop/install.sh || true

build/bin/nimbrel "$@"
