#!/usr/bin/env bash
# tools/with-xvfb.sh, which every drawing test of test.sh runs under: the command's exit status
# is the script's (a failed test must fail the run, a signal must not pass for success), the
# command has a server that lets in only clients with the run's cookie and keeps its input but
# for a terminal's, TERM, INT and HUP sent to the script alone reach the command and what it
# started while their server still answers, the script then ends with the command's status
# and the server goes, and no run, not even one signalled as it starts, leaves its temporary
# folder behind.
#   xvfb_wrapper_test.sh path/to/with-xvfb.sh
set -uo pipefail
wrapper=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/sorvante-xvfb-test.XXXXXX")
real_mktemp=$(command -v mktemp)
# Every run of the script makes its folder here, where what it leaves is seen.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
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
signal_number() { kill -l "$1"; }
# Whether the process runs (one that has ended but is not yet reaped is over).
runs() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${state#Z}" = "$state" ]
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

# The command finds a server that lets it in, and reads the script's input. A client without
# the run's cookie is turned away.
if ! "$wrapper" sh -c 'xdpyinfo >/dev/null' </dev/null >/dev/null 2>&1; then
  fail "the command found no server it could use"
fi
read_back=$(echo "the input" | "$wrapper" cat 2>/dev/null)
if [ "$read_back" != "the input" ]; then fail "the command read \"$read_back\", not the input"; fi
: >"$work/no-cookie"
if "$wrapper" sh -c 'XAUTHORITY=$1 xdpyinfo >/dev/null 2>&1' sh "$work/no-cookie" </dev/null; then
  fail "the server let in a client without the cookie"
fi

# At a terminal (a pseudo-terminal of `script`'s) the command reads no input, instead of being
# stopped for reading a terminal that is not its own, and what ran the script has the terminal
# again once it has ended.
reader='read -r line; echo "got [$line]"'
at_terminal="$(printf '%q sh -c %q' "$wrapper" "$reader"); read -r more; echo \"then \$more\""
typed=$(printf 'typed\n' | SHELL=/bin/bash timeout 30 script -qec "$at_terminal" /dev/null 2>&1 |
  tr -d '\r')
case $typed in
  *"got []"*"then typed"*) ;;
  *) fail "at a terminal the command read it, or what ran the script did not have it back: $typed" ;;
esac

# Starts the script as a shell starts a command, with the signals it passes on at their default
# actions: not with INT ignored as a background command of this shell would be, nor with what
# this test was started ignoring (HUP under nohup, INT in a background job), which no trap
# could undo; `started` is its process. With "own group" first, in a process group of its own,
# as a shell at a terminal starts a command.
start_wrapper() {
  if [ "$1" = "own group" ]; then
    shift
    set -m
  fi
  env --default-signal=INT,QUIT,TERM,HUP "$wrapper" "$@" </dev/null >/dev/null 2>&1 &
  started=$!
  set +m
  left=("$started")
}
# Waits up to 10 s for the file to be written.
wait_for_file() {
  for _ in $(seq 200); do
    if [ -s "$1" ]; then return 0; fi
    sleep 0.05
  done
  return 1
}
# Waits up to 10 s for the process to end; true once it has.
ends_within_10_s() {
  for _ in $(seq 100); do
    if ! runs "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}
# After a run that a signal ended: the process that took the signal found its server there.
expect_answered() {
  local what=$1 marker=$2
  if [ ! -s "$marker" ]; then
    fail "$what had not ended on the signal when the script ended"
  elif [ "$(cat "$marker")" != answered ]; then
    fail "$what found its server gone"
  fi
}
# After a run that a signal ended: the server and every process named are gone.
expect_gone() {
  local what=$1 server=$2
  shift 2
  for _ in $(seq 50); do
    if ! runs "$server"; then break; fi
    sleep 0.1
  done
  if runs "$server" && grep -q Xvfb "/proc/$server/cmdline" 2>/dev/null; then
    fail "$what: the server still runs after the script ended"
    kill -KILL "$server" 2>/dev/null
  fi
  for process in "$@"; do
    if runs "$process"; then
      fail "$what: process $process of the command still runs after the script ended"
      kill -KILL "$process" 2>/dev/null
    fi
  done
  left=()
}

# Given a signal and a file, notes its own process and its server's (the one that takes the
# run's own cookie file) in the file, waits for the signal for 30 s at most, and on it waits
# half a second, writes whether its server still answers into FILE.marker and ends with 5.
signal_taker='
signal=$1
notes=$2
server=$(pgrep -f -x -- "Xvfb .* -auth $XAUTHORITY .*")
answer() {
  sleep 0.5
  if xdpyinfo >/dev/null 2>&1; then echo answered; else echo silent; fi >"$notes.marker"
  exit 5
}
trap answer "$signal"
echo "$$ $server" >"$notes"
i=0
while [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
exit 9'

# A signal to the script alone reaches the command that takes it, which then ends with its own
# status, or, as ctest takes one, ends the command at once and reaches a child it started (its
# test), which finds its server until it has ended; the script then ends as the command did,
# by the signal. An interrupt typed at a terminal, which reaches the script's whole process
# group, reaches the command too, and leaves it its server until it has ended.
for case in command:TERM command:INT command:HUP child:TERM child:INT child:HUP terminal:INT; do
  how=${case%:*}
  signal=${case#*:}
  notes=$work/$signal.$how
  case $how in
    command)
      who="the command"
      want=5
      start_wrapper sh -c "$signal_taker" sh "$signal" "$notes"
      ;;
    child)
      who="the command's child"
      want=$((128 + $(signal_number "$signal")))
      # The child is started with the signal's default action, as ctest starts a test, not
      # with INT ignored as a shell starts its background commands.
      start_wrapper sh -c 'env --default-signal="$1" sh -c "$3" sh "$1" "$2" & wait' \
        sh "$signal" "$notes" "$signal_taker"
      ;;
    terminal)
      who="the command, interrupted at a terminal,"
      want=5
      start_wrapper "own group" sh -c "$signal_taker" sh "$signal" "$notes"
      ;;
  esac
  if ! wait_for_file "$notes"; then
    fail "$signal: $who did not start"
    continue
  fi
  read -r taker server <"$notes"
  left+=("$taker" "$server")
  if [ "$how" = terminal ]; then
    kill -s "$signal" -- "-$started"
  else
    kill -s "$signal" "$started"
  fi
  if ! ends_within_10_s "$started"; then
    fail "$signal: the script still runs 10 s after the signal"
    kill -KILL "${left[@]}" 2>/dev/null
  fi
  status=0
  wait "$started" 2>/dev/null || status=$?
  expect_answered "$signal: $who" "$notes.marker"
  if [ "$status" != "$want" ]; then fail "$signal: the script ended with $status, not $want"; fi
  expect_gone "$signal" "$server" "$taker"
done

# A signal as the script starts (while it makes its folder, slowed down here) ends it with a
# failing status and leaves nothing behind.
mkdir "$work/bin"
cat >"$work/bin/mktemp" <<EOF
#!/bin/sh
made=\$("$real_mktemp" "\$@") || exit 1
echo "\$made" >"$work/made"
sleep 1
echo "\$made"
EOF
chmod +x "$work/bin/mktemp"
PATH=$work/bin:$PATH start_wrapper true
if ! wait_for_file "$work/made"; then
  fail "the script did not make its folder"
else
  kill -TERM "$started"
  if ! ends_within_10_s "$started"; then
    fail "TERM as it starts: the script still runs 10 s after the signal"
    kill -KILL "$started" 2>/dev/null
  fi
  status=0
  wait "$started" 2>/dev/null || status=$?
  if [ "$status" != 143 ]; then fail "TERM as it starts: the script ended with $status, not 143"; fi
fi
left=()

leftovers=$(ls -A "$TMPDIR")
if [ -n "$leftovers" ]; then fail "runs left behind: $leftovers"; fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "with-xvfb.sh: every check passed"
