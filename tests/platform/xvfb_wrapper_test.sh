#!/usr/bin/env bash
# tools/with-xvfb.sh, which every drawing test of test.sh runs under: the command's exit status
# is the script's (a failed test must fail the run, a signal must not pass for success), the
# command has a server that lets in only clients with the run's cookie and keeps its input but
# for a terminal's, TERM, INT and HUP sent to the script or to its process group reach the
# command and what it started while their server still answers, the script then ends with the
# command's status and the server goes, and no run, not even one signalled as it starts, leaves
# its temporary folder behind. Each run of the script starts a server, so a run checks all it
# can: five servers in all.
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
# Whether the process runs (one that has ended but is not yet reaped is over). Read from /proc
# without a program of its own: on a busy machine a `ps` takes a second.
runs() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}
# within SECONDS COMMAND...: runs COMMAND until it succeeds, for SECONDS at most by the clock;
# true once it has. The limits are far above what a run takes, even on a busy machine: they only
# keep a failing check from waiting for ever.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
    sleep 0.1
  done
}
written() { [ -s "$1" ]; }
holds() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
ended() { ! runs "$1"; }

# The command finds a server that lets it in, and reads the script's input; a client without
# the run's cookie is turned away; the command's status is the script's.
: >"$work/no-cookie"
status=0
read_back=$(echo "the input" | "$wrapper" sh -c '
  xdpyinfo >/dev/null 2>&1 || exit 20
  XAUTHORITY=$1 xdpyinfo >/dev/null 2>&1 && exit 21
  cat
  exit 3' sh "$work/no-cookie" 2>/dev/null) || status=$?
case $status in
  3) ;;
  20) fail "the command found no server it could use" ;;
  21) fail "the server let in a client without the cookie" ;;
  *) fail "with-xvfb.sh ended with $status, not the command's 3" ;;
esac
if [ "$read_back" != "the input" ]; then fail "the command read \"$read_back\", not the input"; fi
# A command that cannot be run ends the script as it ends a shell.
status=0
"$wrapper" "$work/no-such-command" </dev/null >/dev/null 2>&1 || status=$?
if [ "$status" != 127 ]; then
  fail "with-xvfb.sh with no such command ended with $status, not 127"
fi

# At a terminal (a pseudo-terminal of `script`'s) the command reads no input, instead of being
# stopped for reading a terminal that is not its own, the script ends as it did (0), and what
# ran the script has the terminal again once it has ended.
reader='read -r line; echo "got [$line]"'
at_terminal="$(printf '%q sh -c %q' "$wrapper" "$reader"); echo \"ended with \$?\";"
at_terminal+=' read -r more; echo "then $more"'
typed=$(printf 'typed\n' | SHELL=/bin/bash timeout 60 script -qec "$at_terminal" /dev/null 2>&1 |
  tr -d '\r')
case $typed in
  *"got []"*"ended with 0"*"then typed"*) ;;
  *) fail "at a terminal the command read it, the script did not end with 0, or what ran the" \
       "script did not have the terminal back: $typed" ;;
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

# Given a file and signals, notes its own process and its server's (the one that takes the
# run's own cookie file) in the file, then notes each signal it takes in FILE.took; on the last
# one listed it waits half a second, writes whether its server still answers into FILE.marker
# and ends with 5. Without it, it ends with 9 after 60 s. It waits on a sleep that ignores the
# signals, since they reach its whole process group: one that ended the sleep would end the
# wait with it.
signal_taker='
notes=$1
shift
server=$(pgrep -f -x -- "Xvfb .* -auth $XAUTHORITY .*")
took() {
  echo "$1" >>"$notes.took"
  if [ "$1" = "$last" ]; then
    sleep 0.5
    if xdpyinfo >/dev/null 2>&1; then echo answered; else echo silent; fi >"$notes.marker"
    kill -KILL "$sleeper"
    exit 5
  fi
}
trap "" "$@"
sleep 60 &
sleeper=$!
for signal in "$@"; do
  trap "took $signal" "$signal"
  last=$signal
done
echo "$$ $server" >"$notes"
while kill -0 "$sleeper" 2>/dev/null; do wait "$sleeper"; done
exit 9'

# After a signal that ends the run: the script ends within a while with status WANT, the
# process that took the signal last found its server there, and the server and every process
# named are gone.
expect_end() {
  local what=$1 want=$2 marker=$3 server=$4
  shift 4
  if ! within 60 ended "$started"; then
    fail "$what: the script still runs 60 s after the signal"
    kill -KILL "${left[@]}" 2>/dev/null
  fi
  local status=0
  wait "$started" 2>/dev/null || status=$?
  if [ ! -s "$marker" ]; then
    fail "$what: the command had not ended on the signal when the script ended"
  elif [ "$(cat "$marker")" != answered ]; then
    fail "$what: the command found its server gone"
  fi
  if [ "$status" != "$want" ]; then fail "$what: the script ended with $status, not $want"; fi
  # The script waits for its server before it ends.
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

# HUP and INT sent to the script's whole process group, as a terminal sends them on a hang-up
# and an interrupt typed there, and TERM sent to the script alone, each reach the command once
# (the server, in a group of its own, takes none of them); the command ends on the last, with
# its server still there, and the script then ends with the command's status.
notes=$work/command
start_wrapper "own group" sh -c "$signal_taker" sh "$notes" HUP INT TERM
if ! within 60 written "$notes"; then
  fail "signals: the command did not start"
else
  read -r taker server <"$notes"
  left+=("$taker" "$server")
  took=""
  for signal in HUP INT TERM; do
    if [ "$signal" = TERM ]; then
      kill -s "$signal" "$started"
    else
      kill -s "$signal" -- "-$started"
    fi
    took+="${took:+$'\n'}$signal"
    if [ "$signal" != TERM ] && ! within 60 holds "$notes.took" "$took"; then
      fail "signals: after $signal the command took \"$(cat "$notes.took" 2>/dev/null)\""
      break
    fi
  done
  expect_end "signals" 5 "$notes.marker" "$server" "$taker"
  if ! holds "$notes.took" "$took"; then
    fail "signals: the command took \"$(cat "$notes.took" 2>/dev/null)\", not HUP, INT, TERM"
  fi
fi

# As ctest takes TERM: the command ends on it at once and its child (its test, started with
# TERM's default action as ctest starts a test) takes it too and finds its server until it has
# ended; the script then ends as the command did, by the signal.
notes=$work/child
start_wrapper sh -c 'env --default-signal=TERM sh -c "$2" sh "$1" TERM & wait' \
  sh "$notes" "$signal_taker"
if ! within 60 written "$notes"; then
  fail "TERM: the command's child did not start"
else
  read -r taker server <"$notes"
  left+=("$taker" "$server")
  kill -s TERM "$started"
  expect_end "TERM to the command's child" $((128 + $(kill -l TERM))) "$notes.marker" \
    "$server" "$taker"
fi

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
if ! within 60 written "$work/made"; then
  fail "the script did not make its folder"
else
  kill -TERM "$started"
  if ! within 60 ended "$started"; then
    fail "TERM as it starts: the script still runs 60 s after the signal"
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
