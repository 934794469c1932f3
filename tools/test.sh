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

# Each suite chains its steps with && on purpose: called as `suite || …`, bash ignores errexit inside
# the function, and a failed first step would otherwise be hidden by a passing last one.
native() {
  echo "== native unit tests (Debug, AddressSanitizer + UndefinedBehaviorSanitizer)"
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNIMBREL_SANITIZE=ON \
    -DNIMBREL_BUILD_TESTS=ON >/dev/null &&
    cmake --build build/test -j"$JOBS" &&
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build/test --output-on-failure -j"$JOBS"
}

# Property tests run from one fixed seed here, so a run repeats exactly; plain `npm run test:client`
# explores with a new seed each time. FAST_CHECK_SEED overrides it.
client() {
  echo "== client: typecheck, lint, unit tests (property-test seed ${FAST_CHECK_SEED:-20261217})"
  npm run --silent typecheck && npm run --silent lint &&
    FAST_CHECK_SEED=${FAST_CHECK_SEED:-20261217} npm run --silent test:client
}

# One group of end-to-end files on its own X display and session bus. dbus-run-session does not
# forward SIGTERM, so the time limit goes inside it. The shell's storage key goes through a
# throwaway, unlocked keyring; the tests that need no keyring at all cut their shell off the bus
# themselves.
e2e_group() {
  xvfb-run -a -s "-screen 0 1920x1200x24" dbus-run-session -- \
    tools/with-test-keyring.sh timeout --kill-after=30 2400 \
    npx vitest run --config e2e/vitest.config.ts "$@"
}

e2e() {
  echo "== end-to-end tests (real shell under Xvfb via WebKitWebDriver; web build in Chromium)"
  # Two groups side by side, each one file at a time: the Chromium files, and the shell's files
  # with the contract tests. They mostly wait on real processes, so the pair takes little more
  # than the longer one alone.
  mkdir -p build
  e2e_group e2e/web >build/test-e2e-web.log 2>&1 &
  local web_pid=$! status=0
  # xvfb-run -a takes the first display without a lock file; a head start keeps both from
  # taking the same one.
  sleep 3
  e2e_group e2e/shell e2e/contract >build/test-e2e-shell.log 2>&1 || status=1
  wait "$web_pid" || status=1
  local log
  for log in build/test-e2e-shell.log build/test-e2e-web.log; do
    echo "== $log"
    cat "$log"
  done
  echo "== end-to-end failures, if any:"
  sed 's/\x1b\[[0-9;]*m//g' build/test-e2e-shell.log build/test-e2e-web.log |
    grep -E '^ FAIL |Test Files |Tests  |Duration ' || true
  return "$status"
}

case "$what" in
  native) native ;;
  client) client ;;
  e2e) e2e ;;
  all)
    # The sanitizer build is mostly compiling and the end-to-end tests mostly waiting on real
    # processes, so the two halves share the two cores well; each keeps its own log order.
    # Every suite runs even when an earlier one fails, so one run shows every failure; the last
    # lines name the failed suites.
    native >build/test-native.log 2>&1 &
    native_pid=$!
    failed=()
    # The client's output is kept too, so its failures can be named again in the last lines.
    client 2>&1 | tee build/test-client.log || failed+=(client)
    e2e || failed+=(e2e)
    # The native log is shown whole only when it failed, so the others' failure summaries stay in
    # the last lines CI keeps.
    if wait "$native_pid"; then
      echo "== native unit tests (end of the background run's log):"
      tail -n 4 build/test-native.log
    else
      failed+=(native)
      echo "== native unit tests (log of the background run):"
      cat build/test-native.log
    fi
    if [[ " ${failed[*]} " == *" client "* ]]; then
      echo "== client failures:"
      sed 's/\x1b\[[0-9;]*m//g' build/test-client.log |
        grep -E '^ FAIL |Counterexample|^(src|client|e2e)/.*error|error  |Test Files |Tests  ' | head -n 40 || true
    fi
    if ((${#failed[@]})); then
      echo "== FAILED: ${failed[*]} (see each suite's output above)"
      exit 1
    fi
    echo "== all suites passed"
    ;;
  *) echo "usage: tools/test.sh [native|client|e2e]" >&2; exit 2 ;;
esac
