#!/usr/bin/env bash
# scripts/fuzz-verdict with a stand-in for a libFuzzer target: a slow input counts only when it
# is slow again alone; a crash, a leak and a broken invariant fail and are named.
#   fuzzverdict_test.sh PATH-TO-fuzz-verdict
set -uo pipefail
fuzz_slow=2
fuzz_reruns=3
. "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check WHAT EXPECTED-STATUS EXPECTED-TEXT ACTUAL-STATUS OUTPUT
    if [ "$4" -ne "$2" ] || ! grep -qF -- "$3" <<<"$5"; then
        echo "FAIL: $1: status $4 (wanted $2), output:"
        echo "$5"
        failures=$((failures + 1))
    fi
}

# The stand-in runs the input named last; its bytes say what it does, and a count file of its
# own says how often it ran.
cat >"$work/target" <<'STUB'
#!/usr/bin/env bash
input=${@: -1}
count=$input.runs
runs=$(($(cat "$count" 2>/dev/null || echo 0) + 1))
echo "$runs" >"$count"
case $(cat "$input") in
    slow-once) [ "$runs" -gt 1 ] || sleep 3 ;;
    slow-always) sleep 3 ;;
    timeout-once)
        [ "$runs" -gt 1 ] || { echo "==12==ERROR: libFuzzer: timeout after 2 seconds"; exit 70; } ;;
    crash-later)
        echo "==12==ERROR: AddressSanitizer: heap-use-after-free on address 0x1"; exit 1 ;;
    invariant)
        echo "==== invariant broken: the file changed"; exit 1 ;;
    leak)
        echo "==12==ERROR: LeakSanitizer: detected memory leaks"; exit 1 ;;
    *) echo "Executed $input in 1 ms" ;;
esac
STUB
chmod +x "$work/target"

settle() {  # settle INPUT-BYTES: status and output of fuzz_settle on that input
    printf '%s' "$1" >"$work/$1"
    output=$(fuzz_settle stub "$work/target" "$work/$1" "$work/log" -timeout=2)
    status=$?
    runs=$(cat "$work/$1.runs")
}

settle slow-once
check "slow once, fast alone" 0 "slow once, alone in" "$status" "$output"
check "slow in the first rerun, fast in the second: no third" 2 "" "$runs" ""
settle slow-always
check "slow every time" 1 "slow again, alone in" "$status" "$output"
check "slow every time: every rerun" 3 "" "$runs" ""
settle timeout-once
check "a timeout once, fast alone" 0 "the machine was busy" "$status" "$output"
settle crash-later
check "a crash when run again" 1 ": crash when run again" "$status" "$output"
settle invariant
check "a broken invariant" 1 ": broken invariant when run again" "$status" "$output"
check "the invariant is shown" 1 "==== invariant broken: the file changed" "$status" "$output"
settle leak
check "a leak" 1 ": leak when run again" "$status" "$output"

kinds=
for name in slow-unit-1a timeout-2b leak-3c oom-4d crash-5e; do
    kinds+="$(fuzz_artifactkind "$work/$name");"
done
check "artifact names" 0 "slow;timeout;leak;out of memory;crash;" 0 "$kinds"

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
