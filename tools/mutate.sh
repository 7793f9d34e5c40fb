#!/bin/sh
# Plants the faults of tools/mutate/faults.txt one at a time in a scratch copy of the
# checkout's files and runs the whole suite for each: a fault is caught when a test fails,
# missed when every test passes. Prints one line per fault and the totals.
#
#   tools/mutate.sh [ID...]          every fault, or the ones named
#
# JOBS (default 4) sets the build's and the suite's parallelism, SCRATCH the folder the copy
# goes to (default a new one under /tmp, removed at the end; one that is given is kept, and a
# later run copies into it only the files that differ, so its build is incremental),
# TEST_TIMEOUT the seconds one test may take (default 120: a fault that makes a call run for
# ever is caught by its timeout). For each fault the suite stops at its first failing test;
# ALL=1 runs it whole and counts the failures. The plain build only: a fault the sanitizers
# alone would see counts as missed here.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
list=$repo/tools/mutate/faults.txt
jobs=${JOBS:-4}
timeout=${TEST_TIMEOUT:-120}
if [ -n "${SCRATCH:-}" ]; then
    scratch=$SCRATCH
    mkdir -p "$scratch"
else
    scratch=$(mktemp -d /tmp/pelmora-mutate-XXXXXX)
    trap 'rm -rf "$scratch"' EXIT
fi
log=$scratch/log
mkdir -p "$log"

# The checkout's files as they are, tracked and new, without the build folders; a file that the
# scratch copy holds already, byte for byte, keeps its time, so that it is not built again.
(cd "$repo" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for f; do
        [ -f "$f" ] && ! cmp -s "$f" "$0/$f" || continue
        mkdir -p "$0/$(dirname "$f")" && cp -f "$f" "$0/$f"
    done' "$scratch")

echo "== building the unchanged tree in $scratch"
cmake -S "$scratch" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >"$log/configure" 2>&1 || { cat "$log/configure"; exit 2; }
cmake --build "$scratch/build" -j "$jobs" >"$log/build" 2>&1 || { tail -30 "$log/build"; exit 2; }
if ! ctest --test-dir "$scratch/build" -j "$jobs" --timeout "$timeout" >"$log/suite" 2>&1; then
    echo "the unchanged suite fails; nothing to measure:"
    grep -E "\(Failed|\(Timeout|\*\*\*" "$log/suite" | head
    exit 2
fi

caught=0 missed=0 stale=0 broken=0
stop=--stop-on-failure
[ "${ALL:-}" = 1 ] && stop=
# One fault a line: ID @@ FILE @@ SED @@ WHAT; comments and blank lines skipped.
sed -e '/^#/d' -e '/^[[:space:]]*$/d' -e 's/ @@ /\t/g' "$list" >"$log/faults"
while IFS="$(printf '\t')" read -r id file script what; do
    if [ $# -gt 0 ]; then
        wanted=no
        for w in "$@"; do [ "$w" = "$id" ] && wanted=yes; done
        [ $wanted = yes ] || continue
    fi
    target=$scratch/$file
    if [ ! -f "$target" ]; then
        printf '%-32s not applied  (%s is gone)\n' "$id" "$file"
        stale=$((stale + 1))
        continue
    fi
    cp "$target" "$log/original"
    sed -i -e "$script" "$target"
    if cmp -s "$target" "$log/original"; then
        printf '%-32s not applied  (the edit no longer matches %s)\n' "$id" "$file"
        stale=$((stale + 1))
        continue
    fi
    # Neither the build nor the suite may read the list of faults, which is the loop's input.
    if ! cmake --build "$scratch/build" -j "$jobs" >"$log/$id.build" 2>&1 </dev/null; then
        printf '%-32s does not build\n' "$id"
        broken=$((broken + 1))
    elif ctest --test-dir "$scratch/build" -j "$jobs" --timeout "$timeout" $stop >"$log/$id.suite" 2>&1 \
        </dev/null; then
        printf '%-32s MISSED       %s\n' "$id" "$what"
        missed=$((missed + 1))
    else
        first=$(grep -E '\((Failed|Timeout|SEGFAULT|Subprocess aborted)\)' "$log/$id.suite" |
            head -1 | sed -E 's/.* - //; s/ \(.*//')
        n=$(grep -cE '\((Failed|Timeout|SEGFAULT|Subprocess aborted)\)' "$log/$id.suite" || true)
        if [ -n "$stop" ]; then
            printf '%-32s caught       by %s\n' "$id" "$first"
        else
            printf '%-32s caught       by %s test(s), first %s\n' "$id" "$n" "$first"
        fi
        caught=$((caught + 1))
    fi
    # The file as it was, with a new time, so that the next build compiles it again.
    cp "$log/original" "$target"
    touch "$target"
done <"$log/faults"
cmake --build "$scratch/build" -j "$jobs" >/dev/null 2>&1 || true
echo "== $caught caught, $missed missed, $stale not applied, $broken do not build"
[ "$missed" -eq 0 ] && [ "$stale" -eq 0 ] && [ "$broken" -eq 0 ]
