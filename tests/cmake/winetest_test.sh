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
esac
STANDIN
chmod +x "$work/wine"

failures=0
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
# The program's error stream stays apart from its output (test listings are read from the output).
check pass 0 1 "out"
grep -qx "err" "$work/stderr" || { echo "FAIL pass: the error stream was lost"; failures=$((failures + 1)); }
exit "$failures"
