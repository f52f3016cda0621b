#!/usr/bin/env bash
# Fuzzes each target with libFuzzer for a given time (make fuzz):
#   tools/fuzz.sh <fuzz program> <seconds per target> [target...]   (default: every target)
# A target starts from its committed corpus (tests/fuzz/corpus/<target>/, only read) and a
# working corpus beside the program (corpus/<target>/) that keeps what earlier runs learnt, with
# the words of tests/fuzz/fuzz.dict. It goes on after a finding; the findings (crash-*,
# timeout-*, oom-*, leak-*) land in findings/<target>/ beside the program, libFuzzer's output in
# findings/<target>.log. The exit status is 1 when anything was found.
set -euo pipefail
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
  (cd "$work" && RAVORO_FUZZ_TARGET=$target "$program" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
     -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=16384 -dict="$source_dir/tests/fuzz/fuzz.dict" \
     -artifact_prefix="$work/findings/$target/" \
     "$work/corpus/$target" "$source_dir/tests/fuzz/corpus/$target" > "$log" 2>&1) || true
  # The last of libFuzzer's progress lines: runs, coverage, corpus and what it found.
  echo "$target, $seconds s: $(grep -E '^#[0-9]+: cov' "$log" | tail -1)"
  if [ -n "$(ls -A "$work/findings/$target")" ]; then found+=("$target"); fi
done
if [ ${#found[@]} -gt 0 ]; then
  echo "Findings of ${found[*]} in $work/findings/: mend the reader, then copy each input into its corpus folder."
  exit 1
fi
