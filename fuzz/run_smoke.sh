#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a short fixed time, seeded from fuzz/<name>.seeds
# (one seed folder a line, relative to the repository). Fails on any crash, leak, time-out or
# out-of-memory.
set -euo pipefail
build=${1:?usage: run_smoke.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${WY_FUZZ_SECONDS:-30}
status=0
shopt -s nullglob
for src in "$root"/fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  bin="$build/fuzz/$name"
  if [ ! -x "$bin" ]; then echo "missing fuzz target $bin" >&2; status=1; continue; fi
  work=$(mktemp -d)
  mkdir -p "$work/corpus" "$work/artifacts"
  if [ -f "$root/fuzz/$name.seeds" ]; then
    while read -r dir; do
      [ -n "$dir" ] && cp "$root/$dir"/* "$work/corpus/" 2>/dev/null || true
    done < "$root/fuzz/$name.seeds"
  fi
  echo "--- $name for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -rss_limit_mb=1024 -malloc_limit_mb=1024 -timeout=5 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" \
      >"$work/log" 2>&1; then
    echo "FAIL: $name" >&2
    tail -n 40 "$work/log" >&2
    ls "$work/artifacts" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$work/log" | tail -n 2
  fi
  rm -rf "$work"
done
exit $status
