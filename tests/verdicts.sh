# Sourced by the test scripts: "ok:" and "FAIL:" lines, the verdict that ends
# a script, and waiting for a program under test to end.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
verdict() {
  echo "$failures failed"
  [ "$failures" = 0 ]
}

# await_end PID SECONDS: gives PID that long to end, then kills it. Leaves its
# status in end_status; returns 1 when it had to be killed.
await_end() {
  local pid=$1 killed=0
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null && killed=1
  wait "$pid"
  end_status=$?
  [ "$killed" = 0 ]
}
