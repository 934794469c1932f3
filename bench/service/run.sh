#!/usr/bin/env bash
# Stand-in service benchmarks: gateway fan-out of one stream to 1,000 sockets, side by side with
# an equivalent server on Node's `ws`, small-GET throughput with wrk, and the rooms requests the
# member loader and room screens send (by-ids for 100 members, meta) with wrk, history pages of a
# room holding 100,000 messages with wrk, and one agent answer (500 chunks) fanned out to 100
# subscribers beside the same chunks on Node's `ws`, and one event to 1,000 notification streams of
# one person with a stream that stops reading. Builds nothing: the
# binaries come from build/bench/bin or build/bin (override with BIN_DIR). Loopback only; every
# loop is bounded. Prints Markdown.
#
# Usage: bench/service/run.sh [all|fanout|get|rooms|history|answer|sidebar|notifications]
#   (default all)
# Settings: CLIENTS, ROUNDS, REPEATS (fan-out); WRK_SECONDS, WRK_CONNECTIONS (GET);
# HISTORY_MESSAGES (history); SUBSCRIBERS (answer).
set -euo pipefail
cd "$(dirname "$0")/../.."

MODE=${1:-all}
case "$MODE" in
  all | fanout | get | rooms | history | answer | sidebar | notifications) ;;
  *)
    echo "usage: bench/service/run.sh [all|fanout|get|rooms|history|answer|sidebar|notifications]" >&2
    exit 2
    ;;
esac
CLIENTS=${CLIENTS:-1000}
ROUNDS=${ROUNDS:-100}
REPEATS=${REPEATS:-3}
WRK_SECONDS=${WRK_SECONDS:-5}
WRK_CONNECTIONS=${WRK_CONNECTIONS:-32}
HISTORY_MESSAGES=${HISTORY_MESSAGES:-100000}
# One client paging at a time: the latency a person scrolling back sees. With many connections
# on the one I/O thread, wrk's figures would be mostly time spent waiting in line.
HISTORY_CONNECTIONS=${HISTORY_CONNECTIONS:-1}
SUBSCRIBERS=${SUBSCRIBERS:-100}
# The path the client's version check requests.
GET_PATH=/api/v1/client-version

BIN=${BIN_DIR:-}
if [ -z "$BIN" ]; then
  for dir in build/bench/bin build/bin; do
    if [ -x "$dir/nimbrel-service" ] &&
      { [ "$MODE" != all ] && [ "$MODE" != fanout ] || [ -x "$dir/nimbrel-fanout-driver" ]; }; then
      BIN=$dir
      break
    fi
  done
fi
if [ -z "$BIN" ]; then
  echo "bench/service/run.sh: no nimbrel-service and nimbrel-fanout-driver in build/bench/bin or" \
    "build/bin (configure with -DNIMBREL_BUILD_BENCH=ON and build first)" >&2
  exit 1
fi
tools=()
[ "$MODE" != get ] && tools+=(node)
[ "$MODE" != fanout ] && tools+=(wrk)
[ "$MODE" = rooms ] || [ "$MODE" = history ] || [ "$MODE" = sidebar ] || [ "$MODE" = all ] &&
  tools+=(jq)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "bench/service/run.sh: $tool is missing" >&2; exit 1; }
done

# 1,000 sockets on each side of the loopback need more descriptors than the usual 1024.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
if [ "$(ulimit -n)" != unlimited ] && [ "$(ulimit -n)" -lt $((2 * CLIENTS + 256)) ]; then
  echo "bench/service/run.sh: open-file limit $(ulimit -n) is too low for $CLIENTS sockets" >&2
  exit 1
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits (at most 10 s) for a line matching $2 in file $1 and prints the port at its end.
wait_for_port() {
  # Tenths of a second to wait: 10 s, or the third argument (seeding a large data set takes longer).
  for _ in $(seq "${3:-100}"); do
    if line=$(grep -m1 "$2" "$1" 2>/dev/null); then
      echo "${line##*[:  ]}"
      return 0
    fi
    sleep 0.1
  done
  echo "bench/service/run.sh: server did not start; its output:" >&2
  cat "$1" >&2
  return 1
}

if [ "$MODE" = all ] || [ "$MODE" = fanout ] || [ "$MODE" = get ]; then
  "$BIN/nimbrel-service" --listen 127.0.0.1:0 --data "$work/data" --test-mode \
    >"$work/service.log" 2>&1 &
  service_pid=$!
  pids+=($service_pid)
  service_port=$(wait_for_port "$work/service.log" "^listening on ")
fi

fanout() {
  node bench/service/ws_fanout_server.mjs 0 >"$work/node.log" 2>&1 &
  local node_pid=$!
  pids+=($node_pid)
  local node_port
  node_port=$(wait_for_port "$work/node.log" "^listening ")

  # The two servers take turns, so a burst of load from elsewhere on the machine falls on both
  # rather than on whichever happened to run during it.
  local common=(--clients "$CLIENTS" --rounds "$ROUNDS" --warmup 10 --stream "channel:bench::chat")
  local service_results=() node_results=()
  for _ in $(seq "$REPEATS"); do
    service_results+=("$("$BIN/nimbrel-fanout-driver" --port "$service_port" --mode service \
      --server-pid "$service_pid" "${common[@]}")")
    node_results+=("$("$BIN/nimbrel-fanout-driver" --port "$node_port" --mode plain \
      --server-pid "$node_pid" "${common[@]}")")
  done

  node - "[$(IFS=,; echo "${service_results[*]}")]" "[$(IFS=,; echo "${node_results[*]}")]" \
    "$(node -p "require('ws/package.json').version")" "$(cut -d' ' -f1 /proc/loadavg)" <<'JS'
const [serviceRuns, plainRuns, wsVersion, load] = process.argv.slice(2);
const sRuns = JSON.parse(serviceRuns);
const nRuns = JSON.parse(plainRuns);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
// Per-run CPU time divided by that run's delivered frames, so a lost frame does not flatter it.
const perFrame = (r, key) => r[key] / Math.max(1, r.samples);
const summary = (runs) => ({
  clients: runs[0].clients,
  rounds: runs[0].rounds,
  median_us: median(runs.map((r) => r.median_us)),
  p99_us: median(runs.map((r) => r.p99_us)),
  publish_median_us: median(runs.map((r) => r.publish_median_us)),
  lost: runs.reduce((sum, r) => sum + r.lost, 0),
  cpu: median(runs.map((r) => perFrame(r, 'server_cpu_us'))),
  user: median(runs.map((r) => perFrame(r, 'server_user_us'))),
  system: median(runs.map((r) => perFrame(r, 'server_system_us'))),
  driver: median(runs.map((r) => perFrame(r, 'driver_cpu_us'))),
  cpuRuns: runs.map((r) => perFrame(r, 'server_cpu_us').toFixed(2)).join(' / '),
});
const s = summary(sRuns);
const n = summary(nRuns);
const ms = (us) => (us / 1000).toFixed(2);
const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : 'n/a');
const names = ['nimbrel-service (Beast)', `Node \`ws\` ${wsVersion}`];
console.log(`### Gateway fan-out: one stream, ${s.clients} sockets, ${s.rounds} events, ${sRuns.length} runs each, taking turns (load ${load})`);
console.log('');
console.log('| Server | median delivery (ms) | p99 delivery (ms) | publish answered, median (ms) | lost |');
console.log('|---|---|---|---|---|');
[s, n].forEach((r, i) =>
  console.log(`| ${names[i]} | ${ms(r.median_us)} | ${ms(r.p99_us)} | ${ms(r.publish_median_us)} | ${r.lost} |`),
);
console.log(`| ratio (ws / Beast) | ${ratio(n.median_us, s.median_us)}× | ${ratio(n.p99_us, s.p99_us)}× | ${ratio(n.publish_median_us, s.publish_median_us)}× | |`);
console.log('');
console.log('| Server | server CPU per delivered frame (µs) | user / system (µs) | each run (µs) | driver CPU per frame (µs) |');
console.log('|---|---|---|---|---|');
[s, n].forEach((r, i) =>
  console.log(`| ${names[i]} | ${r.cpu.toFixed(2)} | ${r.user.toFixed(2)} / ${r.system.toFixed(2)} | ${r.cpuRuns} | ${r.driver.toFixed(2)} |`),
);
console.log(`| ratio (ws / Beast) | ${ratio(n.cpu, s.cpu)}× | ${ratio(n.user, s.user)}× / ${ratio(n.system, s.system)}× | | |`);
console.log('');
console.log('Figures are medians over the runs. Delivery = from the publish request leaving the driver');
console.log('to the event arriving on a socket. Publish answered = the publish request\'s round trip;');
console.log('both servers answer it after handing the frame to every socket. Server CPU = user + system');
console.log('time of the server process (all threads) over the measured rounds, from /proc/<pid>/stat');
console.log('before and after, divided by the frames delivered: unlike delivery times, it does not');
console.log('depend on the driver sharing the cores.');
console.log('');
JS
}

get_rps() {
  local wrk_out
  wrk_out=$(wrk -t2 -c"$WRK_CONNECTIONS" -d"${WRK_SECONDS}s" --latency \
    "http://127.0.0.1:$service_port$GET_PATH")
  local rps p99
  rps=$(sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' <<<"$wrk_out")
  p99=$(awk '$1 == "99%" { print $2 }' <<<"$wrk_out")
  echo "### Small GET: $GET_PATH (wrk, 2 threads, $WRK_CONNECTIONS connections, ${WRK_SECONDS} s)"
  echo
  echo "| requests/s | p99 latency |"
  echo "|---|---|"
  echo "| ${rps:-n/a} | ${p99:-n/a} |"
  echo
}

# By-ids for 100 members of one room and the room's meta, as the room owner of the demo data set.
rooms_p99() {
  "$BIN/nimbrel-service" --listen 127.0.0.1:0 --data "$work/rooms-data" --test-mode --seed demo \
    --allow-origin http://bench.invalid >"$work/rooms.log" 2>&1 &
  pids+=($!)
  local port setup
  port=$(wait_for_port "$work/rooms.log" "^listening on ")
  setup=$(node bench/service/rooms_setup.mjs "http://127.0.0.1:$port")
  local token room body
  token=$(jq -r .token <<<"$setup")
  room=$(jq -r .room <<<"$setup")
  body=$(jq -c '{ids: .ids}' <<<"$setup")
  echo "### Rooms: by-ids (100 members) and meta (wrk, 2 threads, $WRK_CONNECTIONS connections, ${WRK_SECONDS} s)"
  echo
  echo "| request | requests/s | p50 | p99 | non-2xx |"
  echo "|---|---|---|---|---|"
  local name method path out
  for name in by-ids meta; do
    if [ "$name" = by-ids ]; then
      method=POST path="/api/v1/channels/$room/members/by-ids"
    else
      method=GET path="/api/v1/channels/$room/meta" body=""
    fi
    out=$(BENCH_METHOD=$method BENCH_PATH=$path BENCH_BODY=$body BENCH_TOKEN=$token \
      wrk -t2 -c"$WRK_CONNECTIONS" -d"${WRK_SECONDS}s" --latency -s bench/service/rooms.lua \
      "http://127.0.0.1:$port")
    echo "| $method $name | $(sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' <<<"$out") |" \
      "$(awk '$1 == "50%" { print $2 }' <<<"$out") | $(awk '$1 == "99%" { print $2 }' <<<"$out") |" \
      "$(awk '$1 == "non2xx" { print $2 }' <<<"$out") |"
  done
  echo
}

# A stand-in with the demo data set, for benchmarks that sign in as its people. Sets demo_port
# and demo_pid.
start_demo_service() {
  "$BIN/nimbrel-service" --listen 127.0.0.1:0 --data "$work/$1-data" --test-mode --seed demo \
    --allow-origin http://bench.invalid >"$work/$1.log" 2>&1 &
  demo_pid=$!
  pids+=($demo_pid)
  demo_port=$(wait_for_port "$work/$1.log" "^listening on ")
}

# The latest page and a page half way back of a room with HISTORY_MESSAGES messages.
history_p99() {
  start_demo_service history
  local setup token room anchor
  setup=$(node bench/service/history_setup.mjs "http://127.0.0.1:$demo_port" "$HISTORY_MESSAGES")
  token=$(jq -r .token <<<"$setup")
  room=$(jq -r .room <<<"$setup")
  anchor=$(jq -r .anchor <<<"$setup")
  local threads=$((HISTORY_CONNECTIONS < 2 ? HISTORY_CONNECTIONS : 2))
  echo "### History: one room with $HISTORY_MESSAGES messages, pages of 50 (wrk, $threads threads, $HISTORY_CONNECTIONS connections, ${WRK_SECONDS} s; goal p99 ≤ 5 ms; load $(cut -d' ' -f1 /proc/loadavg))"
  echo
  echo "| page | requests/s | p50 | p99 | non-2xx | server CPU per page |"
  echo "|---|---|---|---|---|---|"
  local name query out cpu_before cpu_after requests
  local ticks
  ticks=$(getconf CLK_TCK)
  for name in latest "half way back"; do
    if [ "$name" = latest ]; then
      query="limit=50&replies_view=true"
    else
      query="limit=50&replies_view=true&direction=before&anchor_message_id=$anchor"
    fi
    # The service's own CPU time (user + system, clock ticks) over the run, per answered page: on
    # a shared machine the wall-clock figures are mostly waiting for a core.
    cpu_before=$(awk '{ print $14 + $15 }' "/proc/$demo_pid/stat")
    out=$(BENCH_METHOD=GET BENCH_PATH="/api/v1/messages/$room/history?$query" BENCH_BODY="" \
      BENCH_TOKEN=$token wrk -t"$threads" -c"$HISTORY_CONNECTIONS" -d"${WRK_SECONDS}s" --latency \
      -s bench/service/rooms.lua "http://127.0.0.1:$demo_port")
    cpu_after=$(awk '{ print $14 + $15 }' "/proc/$demo_pid/stat")
    requests=$(awk '$2 == "requests" && $3 == "in" { print $1 }' <<<"$out")
    echo "| $name | $(sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' <<<"$out") |" \
      "$(awk '$1 == "50%" { print $2 }' <<<"$out") | $(awk '$1 == "99%" { print $2 }' <<<"$out") |" \
      "$(awk '$1 == "non2xx" { print $2 }' <<<"$out") |" \
      "$(awk -v t="$((cpu_after - cpu_before))" -v n="${requests:-0}" -v hz="$ticks" \
        'BEGIN { if (n > 0) printf "%.2f ms (%d pages)", t * 1000 / hz / n, n; else print "n/a" }') |"
  done
  echo
}

# One wrk run of a GET as one person (one connection: the latency a window sees), as a table row.
wrk_get_row() {
  local name=$1 port=$2 token=$3 path=$4 out
  out=$(BENCH_METHOD=GET BENCH_PATH=$path BENCH_BODY="" BENCH_TOKEN=$token \
    wrk -t1 -c1 -d"${WRK_SECONDS}s" --latency -s bench/service/rooms.lua "http://127.0.0.1:$port")
  echo "| $name | $(sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' <<<"$out") |" \
    "$(awk '$1 == "50%" { print $2 }' <<<"$out") | $(awk '$1 == "99%" { print $2 }' <<<"$out") |" \
    "$(awk '$1 == "non2xx" { print $2 }' <<<"$out") |"
}

# What a sidebar asks for, against the large data set (2,000 rooms of each kind): the channel
# layout, a page of threads (the first, one deep in the list, and one of a filter that matches
# nothing) and of DMs, the unread summary, and a message search.
sidebar_p99() {
  "$BIN/nimbrel-service" --listen 127.0.0.1:0 --data "$work/sidebar-data" --test-mode --seed large \
    --allow-origin http://bench.invalid >"$work/sidebar.log" 2>&1 &
  pids+=($!)
  local port setup token workspace deep_cursor
  port=$(wait_for_port "$work/sidebar.log" "^listening on " 1800)
  setup=$(node bench/service/sidebar_setup.mjs "http://127.0.0.1:$port")
  token=$(jq -r .token <<<"$setup")
  workspace=$(jq -r .workspace <<<"$setup")
  deep_cursor=$(jq -r .deep_cursor <<<"$setup")
  echo "### Sidebar requests, large data set (wrk, 1 connection, ${WRK_SECONDS} s; load $(cut -d' ' -f1 /proc/loadavg))"
  echo
  echo "| request | requests/s | p50 | p99 | non-2xx |"
  echo "|---|---|---|---|---|"
  wrk_get_row "channel layout" "$port" "$token" \
    "/api/v1/channels_layout/$workspace?include_preview=true"
  wrk_get_row "threads, first page of 20" "$port" "$token" "/api/v1/channels/threads?filter=all&limit=20"
  wrk_get_row "threads, page of 20 from 1,000 rooms down" "$port" "$token" \
    "/api/v1/channels/threads?filter=all&limit=20&cursor=$deep_cursor"
  # No thread of the data set has anyone from outside: the whole list is looked through.
  wrk_get_row "threads, a filter nothing matches (external)" "$port" "$token" \
    "/api/v1/channels/threads?filter=external&limit=20"
  wrk_get_row "DMs, first page of 20" "$port" "$token" \
    "/api/v1/channels/dms?include_preview=true&limit=20"
  wrk_get_row "unread summary" "$port" "$token" "/api/v1/notifications/unread_count"
  wrk_get_row "message search, first page of 20" "$port" "$token" \
    "/api/v1/messages/search?q=question&limit=20&include_channel=true"
  echo
}

# One `/long` answer to SUBSCRIBERS sockets, beside the Node `ws` server with the same chunks.
answer_fanout() {
  start_demo_service answer
  node bench/service/ws_fanout_server.mjs 0 >"$work/answer-node.log" 2>&1 &
  local node_pid=$!
  pids+=($node_pid)
  local node_port
  node_port=$(wait_for_port "$work/answer-node.log" "^listening ")
  node bench/service/answer_fanout.mjs "http://127.0.0.1:$demo_port" "$demo_pid" \
    "http://127.0.0.1:$node_port" "$node_pid" "$SUBSCRIBERS" "$REPEATS"
}

# One event to CLIENTS notification streams of one person, and a stream that stops reading.
notification_fanout() {
  start_demo_service notifications
  echo "### Notification streams: one person, $CLIENTS open streams (goal p99 ≤ 20 ms; load $(cut -d' ' -f1 /proc/loadavg))"
  echo
  echo "| case | per stream p50 | per stream p99 | all streams p50 | all streams p99 | lost events |"
  echo "|---|---|---|---|---|---|"
  node bench/service/notification_fanout.mjs "http://127.0.0.1:$demo_port" "$demo_pid" "$CLIENTS" 50
  echo
}

case "$MODE" in
  fanout) fanout ;;
  get) get_rps ;;
  rooms) rooms_p99 ;;
  history) history_p99 ;;
  answer) answer_fanout ;;
  sidebar) sidebar_p99 ;;
  notifications) notification_fanout ;;
  all)
    fanout
    get_rps
    rooms_p99
    history_p99
    answer_fanout
    sidebar_p99
    notification_fanout
    ;;
esac
exit 0
