#!/usr/bin/env bash
# Runs the project's tests. With no argument: all of them, the native tests beside the client and
# end-to-end tests.
# Expects `make build` to have run (release binaries in build/bin, client in build/client).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-2}
what=${1:-all}

# Keep the accessibility bus and GLib's bus auto-launch out of test runs: they outlive the app.
export NO_AT_BRIDGE=1 AT_SPI_BUS_ADDRESS=unix:path=/nonexistent

native() {
  echo "== native unit tests (Debug, AddressSanitizer + UndefinedBehaviorSanitizer)"
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNIMBREL_SANITIZE=ON \
    -DNIMBREL_BUILD_TESTS=ON >/dev/null
  cmake --build build/test -j"$JOBS"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/test --output-on-failure -j"$JOBS"
}

client() {
  echo "== client: typecheck, lint, unit tests"
  npm run --silent typecheck
  npm run --silent lint
  npm run --silent test:client
}

e2e() {
  echo "== end-to-end tests (real shell under Xvfb via WebKitWebDriver; web build in Chromium)"
  # dbus-run-session does not forward SIGTERM, so the time limit goes inside it. The shell's
  # storage key goes through a throwaway, unlocked keyring; the tests that need no keyring at all
  # cut their shell off the bus themselves.
  xvfb-run -a -s "-screen 0 1920x1200x24" dbus-run-session -- \
    tools/with-test-keyring.sh timeout --kill-after=30 1800 npx vitest run --config e2e/vitest.config.ts
}

case "$what" in
  native) native ;;
  client) client ;;
  e2e) e2e ;;
  all)
    # The sanitizer build is mostly compiling and the end-to-end tests mostly waiting on real
    # processes, so the two halves share the two cores well; each keeps its own log order.
    native >build/test-native.log 2>&1 &
    native_pid=$!
    status=0
    { client && e2e; } || status=$?
    if wait "$native_pid"; then echo "== native unit tests passed"; else
      status=1
      echo "== native unit tests FAILED:"
    fi
    cat build/test-native.log
    exit "$status"
    ;;
  *) echo "usage: tools/test.sh [native|client|e2e]" >&2; exit 2 ;;
esac
