#!/bin/sh
# Converts (or, for the baseline, copies) each guide into a folder of its own.
#   lot.sh pagesmith BINARY OUT GUIDE...   |   lot.sh cat - OUT GUIDE...
mode=$1 bin=$2 out=$3
shift 3
i=0
for g in "$@"; do
  i=$((i + 1))
  mkdir -p "$out/$i"
  if [ "$mode" = cat ]; then
    cat "$g" > "$out/$i/copy"
  else
    "$bin" "$g" "$out/$i/" || true
  fi
done
