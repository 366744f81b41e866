#!/usr/bin/env bash
# tools/with-xvfb.sh, which every drawing test of test.sh runs under: the command's exit status
# is the script's (a failed test must fail the run), the command has a server and keeps its
# input, and TERM, INT and HUP sent to the script alone reach the command while its server
# still answers; the script then ends with the command's status and the server goes.
#   xvfb_wrapper_test.sh path/to/with-xvfb.sh
set -uo pipefail
wrapper=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/sorvante-xvfb-test.XXXXXX")
# What a failed check may leave running: the script, its command and its server.
left=()
cleanup() {
  if [ ${#left[@]} -gt 0 ]; then kill -KILL "${left[@]}" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The script's status is the command's.
expect_status() {
  local want=$1
  shift
  local got=0
  "$wrapper" "$@" </dev/null >/dev/null 2>&1 || got=$?
  if [ "$got" != "$want" ]; then fail "with-xvfb.sh $* ended with $got, not $want"; fi
}
expect_status 0 true
expect_status 3 sh -c 'exit 3'
expect_status 1 sh -c 'exit 1'
expect_status 137 sh -c 'kill -KILL $$'
expect_status 127 "$work/no-such-command"

# The command finds a server that lets it in, and reads the script's input.
if ! "$wrapper" sh -c 'xdpyinfo >/dev/null' </dev/null >/dev/null 2>&1; then
  fail "the command found no server it could use"
fi
read_back=$(echo "the input" | "$wrapper" cat 2>/dev/null)
if [ "$read_back" != "the input" ]; then fail "the command read \"$read_back\", not the input"; fi

# A signal to the script alone. The command notes its own process and its server's (the one
# that takes the run's own cookie file), waits for the signal for 30 s at most, and on it writes whether its
# server still answers and ends with 5.
command='
server=$(pgrep -f -x -- "Xvfb .* -auth $XAUTHORITY .*")
trap "if xdpyinfo >/dev/null 2>&1; then echo answered; else echo silent; fi >\"$1\"; exit 5" '
for signal in TERM INT HUP; do
  marker=$work/$signal.marker
  serverfile=$work/$signal.server
  # The script is started as a shell starts a command, not with INT ignored as a background
  # command of this shell would be.
  (
    trap - INT QUIT
    exec "$wrapper" sh -c "$command $signal"'
echo "$$ $server" >"$2"
i=0
while [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
exit 9' sh "$marker" "$serverfile"
  ) </dev/null >/dev/null 2>&1 &
  started=$!
  left=("$started")
  for _ in $(seq 200); do
    if [ -s "$serverfile" ]; then break; fi
    sleep 0.05
  done
  if [ ! -s "$serverfile" ]; then
    fail "$signal: the command did not start"
    continue
  fi
  read -r command_process server <"$serverfile"
  left+=("$command_process" "$server")
  kill -s "$signal" "$started"
  # The command ends at once on the signal, and the script with it: well within 10 s.
  for _ in $(seq 100); do
    if ! kill -0 "$started" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if kill -0 "$started" 2>/dev/null; then
    fail "$signal: the script still runs 10 s after the signal"
    kill -KILL "${left[@]}" 2>/dev/null
  fi
  status=0
  wait "$started" 2>/dev/null || status=$?
  if [ "$(cat "$marker" 2>/dev/null)" != answered ]; then
    fail "$signal: the command $(if [ -s "$marker" ]; then echo "found its server gone"; else echo "never got the signal"; fi)"
  fi
  if [ "$status" != 5 ]; then fail "$signal: the script ended with $status, not the command's 5"; fi
  for _ in $(seq 50); do
    if ! kill -0 "$server" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if kill -0 "$server" 2>/dev/null && grep -q Xvfb "/proc/$server/cmdline" 2>/dev/null; then
    fail "$signal: the server still runs after the script ended"
    kill -KILL "$server" 2>/dev/null
  fi
  if kill -0 "$command_process" 2>/dev/null; then
    fail "$signal: the command still runs after the script ended"
    kill -KILL "$command_process" 2>/dev/null
  fi
  left=()
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "with-xvfb.sh: every check passed"
