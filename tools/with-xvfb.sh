#!/usr/bin/env bash
# Runs a command on a virtual X server (Xvfb) of its own and exits with the command's status
# (128 + the signal's number when a signal ended it). TERM, INT and HUP sent to this script
# are passed on to the command, and the server stays up until the command has ended, so that
# stopping the script stops the command instead of leaving it without its display.
# The server takes the first free display number itself (-displayfd) and holds it by its lock
# file, so runs started at once never share or fight over a number, as those that pick one
# from the lock files beforehand do. Only clients that hold the run's cookie may connect; the
# cookie matches any display number, since the number is known only once the server is up.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 command [argument...]" >&2
  exit 2
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/sorvante-xvfb.XXXXXX")
server=""
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
  fi
  rm -rf "$dir"
}
trap stop_server EXIT
# Until the command starts, a signal ends the script (and so the server).
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

export XAUTHORITY=$dir/Xauthority
: >"$XAUTHORITY"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# Family "wild", no address, no display number: MIT-MAGIC-COOKIE-1 with the cookie.
echo "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 $cookie" |
  xauth -q -f "$XAUTHORITY" nmerge -

# The server writes its display number to fd 3 once it accepts connections. Without -noreset
# it starts afresh whenever its last client leaves and drops, without a word, a client that
# connects meanwhile: a test that starts as the one before it ends finds no server.
mkfifo "$dir/number"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$dir/number" </dev/null >/dev/null 2>"$dir/log" &
server=$!
number=""
# A server that dies before it is ready closes the fifo: the read ends with nothing.
read -r number <"$dir/number" || true
if [ -z "$number" ]; then
  echo "$0: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
export DISPLAY=:$number

# The command runs in the background, so that this shell takes the signals meant for it while
# it waits. It keeps this script's input, and interrupts: a shell starts its background
# commands with INT and QUIT ignored. An interrupt typed at a terminal reaches both.
(
  trap - INT QUIT
  exec "$@"
) <&0 &
command=$!
signalled=""
pass_on() {
  signalled=$1
  kill -s "$1" "$command" 2>/dev/null || true
}
trap 'pass_on TERM' TERM
trap 'pass_on INT' INT
trap 'pass_on HUP' HUP
# A signal ends the wait early, with the command perhaps still running: wait again (bash keeps
# the status of a command that has ended) until a wait is not cut short.
while true; do
  signalled=""
  status=0
  wait "$command" || status=$?
  if [ -z "$signalled" ]; then break; fi
done
exit "$status"
