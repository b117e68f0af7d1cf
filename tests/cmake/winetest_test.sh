#!/usr/bin/env bash
# cmake/wine-test.sh runs a Windows test program again only when Wine failed to start a process,
# never because a test failed, and passes the program's output and exit code on unchanged.
# Usage: winetest_test.sh PATH-OF-wine-test.sh
set -u
wrapper=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Stands in for wine; its first argument names what the "program" does. Counts its runs.
cat >"$work/wine" <<'STANDIN'
#!/bin/sh
runs=$(($(cat "$RUNS" 2>/dev/null || echo 0) + 1))
echo "$runs" >"$RUNS"
started() { : >"${ORVANE_STARTED#Z:}"; }
case "$1" in
pass) started; echo "out"; echo "err" >&2; exit 0 ;;
fail) started; echo "[  FAILED  ] One.Test"; exit 1 ;;
fail-without-start) exit 53 ;;
start-fails-once) [ "$runs" -ge 2 ] && { started; echo "out"; exit 0; }; exit 53 ;;
child-start-fails-once)
    started
    [ "$runs" -ge 2 ] && { echo "out"; exit 0; }
    echo 'C++ exception with description "Internal error. (error 1359)" thrown in the test body.'
    exit 1 ;;
other-error) started; echo 'C++ exception with description "Access denied. (error 5)"'; exit 1 ;;
# Wine waits without ever starting the program.
never-starts) exec sleep 600 ;;
never-starts-once) [ "$runs" -ge 2 ] && { started; echo "out"; exit 0; }; exec sleep 600 ;;
# Started, then hangs after its first line.
hangs) started; echo "first line"; exec sleep 600 ;;
# Started just before it is late, and slower than that afterwards.
starts-in-time) sleep 0.5; started; sleep 1.5; echo "out"; exit 0 ;;
esac
STANDIN
chmod +x "$work/wine"

failures=0
# A second to start, so that a program that never starts costs this test little time.
export ORVANE_WINE_START_LIMIT=1
# case, exit code, runs, what stdout must be
check() {
    rm -f "$work/runs"
    RUNS="$work/runs" "$wrapper" "$work/wine" "$1" >"$work/stdout" 2>"$work/stderr"
    local status=$? runs
    runs=$(cat "$work/runs")
    if [ "$status" -ne "$2" ] || [ "$runs" -ne "$3" ] || [ "$(cat "$work/stdout")" != "$4" ]; then
        echo "FAIL $1: exit $status (expected $2), runs $runs (expected $3), stdout: $(cat "$work/stdout")"
        failures=$((failures + 1))
    else
        echo "ok   $1"
    fi
}
check pass 0 1 "out"
check fail 1 1 "[  FAILED  ] One.Test"
check other-error 1 1 'C++ exception with description "Access denied. (error 5)"'
check fail-without-start 53 3 ""
check start-fails-once 0 2 "out"
check child-start-fails-once 0 2 "out"
check never-starts-once 0 2 "out"
check never-starts 143 3 ""
check starts-in-time 0 1 "out"
# Stopped as CTest stops a test out of time: what the program wrote so far is shown.
RUNS="$work/runs" "$wrapper" "$work/wine" hangs >"$work/stdout" 2>"$work/stderr" &
stopping=$!
sleep 2
kill -TERM "$stopping"
wait "$stopping"
status=$?
if [ "$status" -ne 143 ] || [ "$(cat "$work/stdout")" != "first line" ]; then
    echo "FAIL hangs: exit $status (expected 143), stdout: $(cat "$work/stdout")"
    failures=$((failures + 1))
else
    echo "ok   hangs"
fi
# The program's error stream stays apart from its output (test listings are read from the output).
check pass 0 1 "out"
grep -qx "err" "$work/stderr" || { echo "FAIL pass: the error stream was lost"; failures=$((failures + 1)); }
exit "$failures"
