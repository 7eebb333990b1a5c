#!/usr/bin/env bash
# Converts every file of a folder as a guide, each in a fresh folder of its
# own, and checks that each run ends with status 0 or 1, prints nothing on
# standard error, writes nothing outside its output folder and no file without
# its Writing line. Prints the count of guides, pages and warnings. Used on
# the real guides of the corpus and on the inputs a fuzzer kept.
#
#   tests/smoke-run.sh PAGESMITH FOLDER
set -euo pipefail
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
corpus=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

guides=0 pages=0 warnings=0 failed=0 errors=0
while IFS= read -r -d '' guide; do
  guides=$((guides + 1))
  run=$work/run
  rm -rf "$run"
  mkdir -p "$run/out"
  status=0
  (cd "$run" && exec "$bin" "$guide" out/ >"$work/stdout" 2>"$work/stderr") || status=$?
  if [ "$status" != 0 ] && [ "$status" != 1 ]; then
    echo "status $status: $guide"; errors=$((errors + 1))
  fi
  [ "$status" = 1 ] && failed=$((failed + 1))
  if [ -s "$work/stderr" ]; then
    echo "standard error not empty: $guide"; errors=$((errors + 1))
  fi
  if find "$run" -mindepth 1 -not -path "$run/out" -not -path "$run/out/*" | grep -q .; then
    echo "files outside the output folder: $guide"; errors=$((errors + 1))
  fi
  written=$(grep -c '^Writing ' "$work/stdout" || true)
  found=$(find "$run/out" -type f | wc -l)
  if [ "$found" -gt "$written" ]; then
    echo "more files than Writing lines: $guide"; errors=$((errors + 1))
  fi
  pages=$((pages + written))
  warnings=$((warnings + $(grep -c '^Pagesmith error: unknown mnemonic' "$work/stdout" || true)))
done < <(find "$corpus" -maxdepth 1 -type f -print0 | sort -z)

echo "$(basename "$corpus"): $guides guides, $pages pages, $warnings warnings, $failed ended with status 1"
[ "$guides" -gt 0 ] && [ "$errors" = 0 ]
