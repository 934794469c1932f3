#!/usr/bin/env bash
# Runs every benchmark against the release build and prints Markdown for docs/performance.md.
# Loopback only; every loop is bounded.
set -euo pipefail
cd "$(dirname "$0")/.."
export NO_AT_BRIDGE=1 AT_SPI_BUS_ADDRESS=unix:path=/nonexistent

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBREL_BUILD_TESTS=OFF \
  -DNIMBREL_BUILD_BENCH=ON >/dev/null
cmake --build build/bench -j"${JOBS:-2}" >/dev/null

echo "## Asset table (Google Benchmark)"
for b in build/bench/bin/bench_shell_*; do
  [ -x "$b" ] && "$b" --benchmark_min_time=0.2 --benchmark_format=console
done

echo "## Markdown parser: native md4c (Google Benchmark)"
build/bench/bin/bench_markdown_native --benchmark_min_time=0.2 --benchmark_format=console
node bench/markdown/markdown.mjs

echo "## First-load JavaScript"
node bench/client/first-load.mjs login.html

echo "## Room timestamp updates over 2,000-room lists"
node bench/client/room-timestamps.mjs

echo "## Message content: text preparation and streaming"
node bench/client/content-text-prep.mjs
node bench/client/content-streaming.mjs
node bench/client/first-load.mjs 'r/[roomId].html'

echo "## Realtime gateway and room chat controller"
node bench/client/realtime-dispatch.mjs
node bench/client/chat-chunks.mjs

echo "## Start-up and memory against MiniBrowser"
xvfb-run -a -s "-screen 0 1920x1200x24" dbus-run-session -- timeout 600 node bench/startup/startup.mjs

if [ -x bench/service/run.sh ]; then
  echo "## Stand-in service"
  bash bench/service/run.sh
fi
