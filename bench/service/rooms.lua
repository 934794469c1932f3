-- wrk script for the rooms benchmark: BENCH_METHOD, BENCH_PATH, BENCH_TOKEN and (for POST)
-- BENCH_BODY come from the environment. Prints how many answers were not 2xx/3xx.
wrk.method = os.getenv("BENCH_METHOD")
wrk.path = os.getenv("BENCH_PATH")
wrk.body = os.getenv("BENCH_BODY")
wrk.headers["Authorization"] = "Bearer " .. os.getenv("BENCH_TOKEN")
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Accept"] = "application/json"

function done(summary, latency, requests)
  io.write(string.format("non2xx %d\n", summary.errors.status))
end
