#!/usr/bin/env bash
# Runs a command with a throwaway gnome-keyring, unlocked, on the current session bus: the shell's
# storage key then really goes through the system keyring, as on a desktop. Run it inside
# `dbus-run-session`; the daemon ends with that bus, and its files (in a temporary folder) are
# removed when the command is done.
#   dbus-run-session -- tools/with-test-keyring.sh npx vitest run --config e2e/vitest.config.ts
set -euo pipefail
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
  echo "with-test-keyring: no session bus; run it inside dbus-run-session" >&2
  exit 2
fi
home=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-keyring-XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/data" "$home/runtime"
# The daemon keeps its keyrings under XDG_DATA_HOME and its control socket under XDG_RUNTIME_DIR;
# a password on standard input creates and unlocks the login keyring, so nothing ever prompts.
printf 'nimbrel-test-keyring' |
  XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
    gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
export NIMBREL_E2E_KEYRING=unlocked
"$@"
