#!/usr/bin/env bash
# Fuzzes each target with libFuzzer for a given time (make fuzz):
#   tools/fuzz.sh <fuzz program> <seconds per target> [target...]   (default: every target)
# A target starts from its committed corpus (tests/fuzz/corpus/<target>/, only read) and a
# working corpus beside the program (corpus/<target>/) that keeps what earlier runs learnt, with
# the words of tests/fuzz/fuzz.dict. A finding ends libFuzzer's run; the next run goes on from
# the corpus until the time is used. The findings (crash-*, timeout-*, oom-*, leak-*) land in
# findings/<target>/ beside the program, libFuzzer's output in findings/<target>.log. A unit
# counts as slow only near the time-out: a loaded machine alone makes one take ten seconds.
# The exit status is 1 when anything was found.
set -uo pipefail
program=$(realpath "$1")
seconds=$2
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(dirname "$program")
if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < <(ls "$source_dir/tests/fuzz/corpus"); fi
found=()
for target in "${targets[@]}"; do
  [ -d "$source_dir/tests/fuzz/corpus/$target" ] || { echo "no corpus for the target $target" >&2; exit 2; }
  mkdir -p "$work/corpus/$target" "$work/findings/$target"
  log="$work/findings/$target.log"
  : > "$log"
  end=$((SECONDS + seconds))
  for ((run = 1; SECONDS < end && run <= 50; ++run)); do
    (cd "$work" && RAVORO_FUZZ_TARGET=$target "$program" -max_total_time=$((end - SECONDS)) -timeout=30 -report_slow_units=30 \
       -rss_limit_mb=4096 -max_len=16384 -dict="$source_dir/tests/fuzz/fuzz.dict" -print_final_stats=1 \
       -artifact_prefix="$work/findings/$target/" "$work/corpus/$target" "$source_dir/tests/fuzz/corpus/$target" \
       >> "$log" 2>&1) && break
  done
  runs=$(awk '/^stat::number_of_executed_units:/ { sum += $2 } END { print sum + 0 }' "$log")
  echo "$target: $seconds s, $runs inputs run, $(ls "$work/corpus/$target" | wc -l) in the working corpus," \
       "$(ls "$work/findings/$target" | wc -l) findings"
  if [ -n "$(ls -A "$work/findings/$target")" ]; then found+=("$target"); fi
done
if [ ${#found[@]} -gt 0 ]; then
  echo "Findings of ${found[*]} in $work/findings/: mend the reader, then copy each input into its corpus folder."
  exit 1
fi
