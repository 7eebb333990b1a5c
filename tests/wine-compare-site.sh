#!/usr/bin/env bash
# Makes the site of each SOURCE folder with the Linux build of pagesmith-site
# and with the Windows build under Wine, and requires the same tree: every
# page, entry page, report and log, byte for byte, and the same console and
# status. (The state's own files hold the file system's dates, which differ:
# its list of what was written, and the digest of what the search was made
# from; and its lock the number of the process.)
#
#   tests/wine-compare-site.sh PAGESMITH-SITE PAGESMITH-SITE.EXE SOURCE...
set -euo pipefail
linux=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
windows=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
export WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for source in "$@"; do
  rm -rf "$work/l" "$work/w"
  mkdir -p "$work/l" "$work/w"
  cp -r "$source" "$work/l/src"
  cp -r "$source" "$work/w/src"
  statusL=0
  statusW=0
  (cd "$work/l" && "$linux" -j 4 src site > console.txt) || statusL=$?
  (cd "$work/w" && setarch "$(uname -m)" -R /usr/lib/wine/wine64 "$windows" -j 4 src site \
    > console.txt) || statusW=$?
  sed -i -E 's/in [0-9.]+ s$/in T/' "$work/l/console.txt" "$work/w/console.txt"
  [ "$statusL" = "$statusW" ] || { echo "status: $statusL on Linux, $statusW under Wine ($source)"; exit 1; }
  diff "$work/l/console.txt" "$work/w/console.txt"
  diff -r -x state -x lock -x '*.records' -x '*.digest' "$work/l/site" "$work/w/site"
  echo "   $source: the same site ($(find "$work/l/site" -type f | wc -l) files, status $statusL)"
done
