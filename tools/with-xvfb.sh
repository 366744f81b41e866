#!/usr/bin/env bash
# Runs a command on a virtual X server (Xvfb) of its own and exits with the command's status
# (128 + the signal's number when a signal ended it). The command runs in a process group of its
# own: TERM, INT and HUP sent to this script are passed on to the whole group, so that what the
# command started (ctest's tests) ends with it, and the server stays up until nothing of the
# group runs, so that none of it is left without its display. At a terminal, the command does
# not read it: a process group that is not the terminal's would be stopped by a read.
# The server takes the first free display number itself (-displayfd) and holds it by its lock
# file, so runs started at once never share or fight over a number, as those that pick one
# from the lock files beforehand do. Only clients that hold the run's cookie may connect; the
# cookie matches any display number, since the number is known only once the server is up.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 command [argument...]" >&2
  exit 2
fi

dir=""
server=""
command=""  # the command's process, and so its group
passed=""   # set once a signal has been passed on to the group
# Whether a process of the command's group still runs (one that has ended but is not yet
# reaped is over).
group_runs() {
  pgrep -g "$command" -r D,I,R,S,T,t,W >/dev/null
}
# Waits up to N seconds for the command's group to end; true once it has. Timed by the clock,
# not by a count of looks: on a busy machine a look (pgrep) takes longer than the pause.
group_ends_within() {
  local deadline=$((SECONDS + $1))
  while [ "$SECONDS" -lt "$deadline" ]; do
    group_runs || return 0
    sleep 0.1
  done
  ! group_runs
}
# What the command started may outlive it. After a signal passed on, the rest of the group is
# given 10 s to end on it; after the command ended by itself, the rest is asked to end (TERM)
# and given 10 s; then it is made to (KILL).
end_group() {
  if [ -z "$passed" ]; then kill -TERM -- "-$command" 2>/dev/null || true; fi
  group_ends_within 10 && return 0
  kill -KILL -- "-$command" 2>/dev/null || true
  group_ends_within 5 || true
}
stop_server() {
  if [ -n "$command" ]; then end_group; fi
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  if [ -n "$dir" ]; then rm -rf "$dir"; fi
}
# Set before anything is made, so that a signal at any moment leaves nothing behind. Until
# the command starts, a signal ends the script (and so the server).
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
dir=$(mktemp -d "${TMPDIR:-/tmp}/sorvante-xvfb.XXXXXX")

export XAUTHORITY=$dir/Xauthority
: >"$XAUTHORITY"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# Family "wild", no address, no display number: MIT-MAGIC-COOKIE-1 with the cookie.
echo "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 $cookie" |
  xauth -q -f "$XAUTHORITY" nmerge -

# The server writes its display number to fd 3 once it accepts connections. Without -noreset
# it starts afresh whenever its last client leaves and drops, without a word, a client that
# connects meanwhile: a test that starts as the one before it ends finds no server. It runs in
# a process group of its own (job control on), so that an interrupt typed at a terminal, which
# reaches this script's group, does not stop it before the command has ended.
mkfifo "$dir/number"
set -m
Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$dir/number" </dev/null >/dev/null 2>"$dir/log" &
server=$!
set +m
number=""
# A server that dies before it is ready closes the fifo: the read ends with nothing.
read -r number <"$dir/number" || true
if [ -z "$number" ]; then
  echo "$0: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
export DISPLAY=:$number

signalled=""
pass_on() {
  signalled=$1
  if [ -n "$command" ]; then
    passed=$1
    kill -s "$1" -- "-$command" 2>/dev/null || true
  fi
}
trap 'pass_on TERM' TERM
trap 'pass_on INT' INT
trap 'pass_on HUP' HUP
# The command runs in the background, so that this shell takes the signals meant for it while
# it waits, and with job control on, which gives it a process group of its own and leaves it
# its interrupts and quits (a shell starts its background commands with those ignored
# otherwise). It keeps this script's input, but for a terminal: an interrupt typed there reaches
# this script, which passes it on.
if [ -t 0 ]; then exec </dev/null; fi
set -m
"$@" <&0 &
command=$!
set +m
# A signal that came while the command was being started reaches it now.
if [ -n "$signalled" ]; then pass_on "$signalled"; fi
# A signal ends the wait early, with the command perhaps still running: wait again (bash keeps
# the status of a command that has ended) until a wait is not cut short.
while true; do
  signalled=""
  status=0
  wait "$command" || status=$?
  if [ -z "$signalled" ]; then break; fi
done
exit "$status"
