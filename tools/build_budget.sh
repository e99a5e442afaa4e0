#!/usr/bin/env bash
# Measures the build and the suite as CI meets them, in one run: a fresh clone of HEAD, an empty compiler cache,
# pinned to the given cores (default the first two). Prints the first command's time (tools/first_command.py), the
# cold configure+build time, the link share, the ten slowest translation units, the suite's time with the share of
# its unit tests and of its window scripts, the total against the goals, the twenty slowest tests and how long the
# suite ran fewer tests than jobs.
#
# Test programs and libraries are batched as CI builds them unless --unity OFF. With --suite BUILD it runs only
# the suite, on that built tree, and prints its figures: a quick check of a change to the tests. --from REPO
# measures another checkout's HEAD (main's, say) with this script; --keep DIR leaves the clone (DIR/src), the
# build (DIR/build) and the compiler cache (DIR/ccache) there.
#
#   tools/build_budget.sh [--cores 0,1] [--keep DIR] [--unity ON|OFF] [--suite BUILD] [--from REPO]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cores=0,1
keep=""
unity=ON
suite_only=""
from=$root
while [ $# -gt 0 ]; do
    case "$1" in
    --cores) cores=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --unity) unity=$2; shift 2 ;;
    --suite) suite_only=$(cd "$2" && pwd); shift 2 ;;
    --from) from=$2; shift 2 ;;
    *) echo "usage: $0 [--cores LIST] [--keep DIR] [--unity ON|OFF] [--suite BUILD] [--from REPO]" >&2; exit 2 ;;
    esac
done
jobs=$(awk -F, '{ n = 0; for (i = 1; i <= NF; ++i) { if ($i ~ /-/) { split($i, r, "-"); n += r[2] - r[1] + 1 } else n++ } print n }' <<<"$cores")

work=${keep:-$(mktemp -d)}
[ -n "$keep" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"
build=${suite_only:-$work/build}
start_load=$(cut -d' ' -f1-3 /proc/loadavg)

# The suite as a fresh tree meets it: without an earlier run's test times and failures, which would order it.
run_suite() {
    suite_load=$(cut -d' ' -f1-3 /proc/loadavg)
    rm -f "$build/Testing/Temporary/CTestCostData.txt" "$build/Testing/Temporary/LastTestsFailed.log"
    # Two tests a core, as tools/test.sh runs the suite.
    taskset -c "$cores" ctest --test-dir "$build" -j"$((jobs * 2))" --no-tests=error --output-junit "$work/suite.xml" \
        >"$work/suite.log" || echo "the suite failed: see $work/suite.log" >&2
    ctest --test-dir "$build" -N -L '^window$' | sed -n 's/^ *Test *#[0-9]*: //p' >"$work/window-tests.txt"
}
minutes() { echo "$(($1 / 60)) min $(($1 % 60)) s"; }

if [ -n "$suite_only" ]; then
    start=$(date +%s)
    run_suite
    tested=$(date +%s)
    echo "cores: $cores ($((jobs * 2)) test jobs), the suite alone on $build"
    echo "suite: $(minutes $((tested - start)))"
else
    git clone -q "$from" "$work/src"
    echo "measuring $(git -C "$work/src" log -1 --format='%h %s' | cut -c1-100)"
    export CCACHE_DIR="$work/ccache"
    mkdir -p "$CCACHE_DIR"

    start=$(date +%s)
    # As CI walks it (.ci/run): the first command's road, the application built and started headless, then the
    # rest of the tree in the same folder and settings (tools/build.sh), then the suite.
    export PELLOC_BUILD_DIR=$build PELLOC_UNITY_TESTS=$unity PELLOC_UNITY_LIBRARIES=$unity
    taskset -c "$cores" python3 "$work/src/tools/first_command.py" >"$work/first-command.log" 2>&1 ||
        echo "the first command failed: see $work/first-command.log" >&2
    first=$(date +%s)
    taskset -c "$cores" bash "$work/src/tools/build.sh" >"$work/build.log"
    built=$(date +%s)
    run_suite
    tested=$(date +%s)

    echo "cores: $cores ($jobs jobs), test and library units batched: $unity"
    echo "first command (install, the application's build, its start): $(minutes $((first - start)))"
    echo "cold configure+build, the first command's included: $(minutes $((built - start))) (goal: 32 min)"
    echo "suite: $(minutes $((tested - built))) (goal: 18 min)"
    echo "total: $(minutes $((tested - start))) (goal: 50 min)"
fi
# The machine may be shared: the load average of all its cores beside each figure.
echo "load average at the start: $start_load; before the suite: $suite_load; after it: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -z "$suite_only" ]; then
    # .ninja_log: start and end in ms, then the output; objects end in .o, everything else linked or archived.
    awk 'NR > 1 { t = ($2 - $1) / 1000; all += t; if ($4 ~ /\.o$/) units += t; else if ($4 !~ /\.a$/) links += t }
         END { printf "compile %.0f s, link %.0f s (%.1f%% of %.0f s of work)\n", units, links, 100 * links / all, all }' \
        "$work/build/.ninja_log"
    echo "slowest translation units (s):"
    # The whole list is sorted and cut in awk's output file, so no writer meets a closed pipe under pipefail.
    awk 'NR > 1 && $4 ~ /\.o$/ { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$work/build/.ninja_log" | sort -rn >"$work/units.txt"
    sed -n 1,10p "$work/units.txt"
    echo "the heaviest libraries of the cold build:"
    python3 "$root/tools/library_costs.py" "$work/build" "$work/src" 25
fi
echo "slowest tests (s):"
python3 - "$work/suite.xml" <<'EOF'
import sys
import xml.etree.ElementTree as ET

cases = [(float(c.get("time", 0)), c.get("name")) for c in ET.parse(sys.argv[1]).iter("testcase")]
for t, name in sorted(cases, reverse=True)[:20]:
    print(f"{t:8.1f}  {name}")
print(f"sum of test times: {sum(t for t, _ in cases):.0f} s over {len(cases)} tests")
EOF
# The suite's timeline as ctest's log tells it: a test starts when its "Start" line is written, which is when the
# test before it in the log ended. The unit tests' and the window scripts' share of it, how long fewer tests ran
# than there were jobs, and the tests that ran alone.
python3 - "$work/suite.log" "$((jobs * 2))" "$work/window-tests.txt" <<'EOF'
import re
import sys

now, started, spans = 0.0, {}, []
for line in open(sys.argv[1]):
    m = re.match(r"\s+Start\s+(\d+): (\S+)", line)
    if m:
        started[m.group(1)] = now
        continue
    m = re.match(r"\s*\d+/\d+ Test\s+#(\d+): (\S+) .*?([\d.]+) sec", line)
    if m:
        begin = started.pop(m.group(1), now)
        now = max(now, begin + float(m.group(3)))
        spans.append((begin, begin + float(m.group(3)), m.group(2)))
window = {line.strip() for line in open(sys.argv[3]) if line.strip()}
for kind, chosen in (("unit tests", [s for s in spans if s[2] not in window]),
                     ("window scripts", [s for s in spans if s[2] in window])):
    if chosen:
        print(f"{kind}: {len(chosen)} tests, {sum(e - b for b, e, _ in chosen):.0f} s of test time, "
              f"from {min(b for b, _, _ in chosen):.0f} s to {max(e for _, e, _ in chosen):.0f} s of the suite")
jobs, short, last, running = int(sys.argv[2]), 0.0, 0.0, 0
for t, step in sorted([(b, 1) for b, _, _ in spans] + [(e, -1) for _, e, _ in spans]):
    if running < jobs:
        short += t - last
    running += step
    last = t
print(f"time with fewer tests running than jobs: {short:.0f} s of {now:.0f} s")
for b, e, name in spans:
    if e - b >= 5 and not any(b2 < e and e2 > b for b2, e2, n2 in spans if n2 != name):
        print(f"  alone from {b:5.0f} s to {e:5.0f} s: {name}")
EOF
