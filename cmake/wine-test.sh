#!/bin/sh
# The emulator of the Windows test executables: wine-test.sh WINE PROGRAM ARGUMENTS...
# Under load Wine now and then fails to start a process: the program never runs, Wine waits
# without ever starting it, or a process that it starts ends before it began and CreateProcess
# reports ERROR_INTERNAL_ERROR (1359). Only such a run is tried again, at most three times in
# all; any other result, a failing test included, is passed on as it is.
# ORVANE_WINE_START_LIMIT: the seconds a program may take to start (default 20).
wine=$1
shift
# In tenths of a second, as the wait below counts them.
limit=$(( ${ORVANE_WINE_START_LIMIT:-20} * 10 ))
work=$(mktemp -d) || exit 1
child=
trap 'rm -rf "$work"' EXIT
# CTest stops a test that ran out of time: the program under Wine goes with it, and what it
# wrote so far is passed on, to tell where it hung.
stopped() {
    [ -n "$child" ] && kill "$child" 2>/dev/null
    cat "$work/out" 2>/dev/null
    cat "$work/err" >&2 2>/dev/null
    exit 143
}
trap stopped TERM INT

attempt=1
while :; do
    # The test program makes this file first thing (tests/support/started_windows.cpp).
    ORVANE_STARTED="Z:$work/started"
    export ORVANE_STARTED
    rm -f "$work/started"
    "$wine" "$@" >"$work/out" 2>"$work/err" </dev/null &
    child=$!
    # A Wine that never starts the program would hold the test until CTest's limit: once the
    # program is late, it counts as a failure to start.
    waited=0 late=
    while [ ! -e "$work/started" ] && kill -0 "$child" 2>/dev/null; do
        if [ "$waited" -ge "$limit" ]; then
            late=1
            kill "$child" 2>/dev/null
            break
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    wait "$child"
    status=$?
    child=
    startfailure=
    [ -e "$work/started" ] || startfailure="the program did not start"
    [ -n "$late" ] && startfailure="the program had not started after $((limit / 10)) s"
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
