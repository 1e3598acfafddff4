#!/usr/bin/env bash
# Before and after: runs each job of bench/jobs on two builds in turns
# (before, after, before, ...) and compares every figure the job prints as
# "ratio N", which are the engine's time over the tool's, so that the load
# of the moment weighs on both sides of each figure. Prints, per figure,
# the medians of the rounds before and after and the change; "SLOWER"
# marks a figure more than 3 % worse.
# Usage: compare_builds.sh BEFORE_BUILD AFTER_BUILD [ROUNDS] JOB...
#   (JOB: a name in bench/jobs, such as encode or copy_hooks)
# BENCH_LOCK=FILE runs each job under flock FILE, for a machine shared with
# other timing runs.
set -euo pipefail
before=$(cd "${1:?before build}" && pwd)
after=$(cd "${2:?after build}" && pwd)
shift 2
rounds=5
if [[ ${1:-} =~ ^[0-9]+$ ]]; then rounds=$1; shift; fi
jobs_dir=$(cd "$(dirname "$0")/jobs" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
# Each figure is named by its line's lead (the text before the first
# colon) and the words before "ratio", numbers left out.
figures() {
  awk '{
    lead = $0; sub(/:.*/, "", lead); gsub(/[0-9.]+/, "", lead)
    rest = $0
    while (match(rest, /[^;:,()]*ratio[^0-9]*[0-9.]+/)) {
      f = substr(rest, RSTART, RLENGTH); rest = substr(rest, RSTART + RLENGTH)
      n = split(f, w, " "); v = w[n]; name = f; sub(/[0-9.]+$/, "", name); gsub(/[0-9.]+s?/, "", name)
      gsub(/ +/, " ", name); gsub(/^ +| +$/, "", name)
      print lead " / " name "\t" v
    }
  }'
}
for job in "$@"; do
  script=$jobs_dir/$job.sh
  [ -f "$script" ] || { echo "no job $job"; exit 2; }
  for round in $(seq 1 "$rounds"); do
    for side in before after; do
      dir=$before
      [ "$side" = after ] && dir=$after
      if [ -n "${BENCH_LOCK:-}" ]; then
        flock "$BENCH_LOCK" bash "$script" "$dir" 2>&1 | figures >> "$work/$job.$side" || true
      else
        bash "$script" "$dir" 2>&1 | figures >> "$work/$job.$side" || true
      fi
    done
    echo "$job: round $round of $rounds done (load $(cut -d' ' -f1 /proc/loadavg))" >&2
  done
  cut -f1 "$work/$job.before" | sort -u | while IFS= read -r name; do
    b=$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$work/$job.before" | median)
    a=$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$work/$job.after" | median)
    [ -n "$a" ] && [ -n "$b" ] || continue
    awk -v job="$job" -v n="$name" -v b="$b" -v a="$a" 'BEGIN {
      change = b > 0 ? (a / b - 1) * 100 : 0
      printf "%s: %s before %s, after %s, %+.1f %%%s\n", job, n, b, a, change, (change > 3 ? "  SLOWER" : "") }'
  done
done
