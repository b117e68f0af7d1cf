#!/bin/sh
# The emulator of the Windows test executables: wine-test.sh WINE PROGRAM ARGUMENTS...
# Under load Wine now and then fails to start a process: the program never runs, or a process
# that it starts ends before it began and CreateProcess reports ERROR_INTERNAL_ERROR (1359).
# Only such a run is tried again, at most three times in all; any other result, a failing
# test included, is passed on as it is.
wine=$1
shift
work=$(mktemp -d) || exit 1
child=
trap 'rm -rf "$work"' EXIT
# CTest stops a test that ran out of time: the program under Wine goes with it.
trap '[ -n "$child" ] && kill "$child" 2>/dev/null; exit 143' TERM INT

attempt=1
while :; do
    # The test program makes this file first thing (tests/support/started_windows.cpp).
    ORVANE_STARTED="Z:$work/started"
    export ORVANE_STARTED
    rm -f "$work/started"
    "$wine" "$@" >"$work/out" 2>"$work/err" </dev/null &
    child=$!
    wait "$child"
    status=$?
    child=
    startfailure=
    [ -e "$work/started" ] || startfailure="the program did not start"
    if grep -qF "(error 1359)" "$work/out" "$work/err"; then
        startfailure="a process it started ended before it began (error 1359)"
    fi
    if [ "$status" -eq 0 ] || [ -z "$startfailure" ] || [ "$attempt" -ge 3 ]; then
        cat "$work/out"
        cat "$work/err" >&2
        exit "$status"
    fi
    echo "wine-test.sh: attempt $attempt: Wine's start failure ($startfailure); once more" >&2
    attempt=$((attempt + 1))
done
