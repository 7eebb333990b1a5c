#!/usr/bin/env bash
# Converts each guide with the Linux build and with the Windows build under
# Wine, each into a fresh folder, and checks that both print the same console
# lines, end with the same status and write the same pages, byte for byte,
# under the same names (both name pages in UTF-8).
#
# One difference is expected: a node whose name Windows cannot hold as a file
# name (one of the characters < > : " | ? * \ or a control character, or a
# device name) costs that node alone on Windows. Such a guide counts as the
# same when the Windows console differs only by the Can't-create warnings in
# place of those pages' Writing lines, the Windows run ends with status 1,
# and its pages are the Linux run's without those pages.
#
#   tests/wine-compare.sh PAGESMITH PAGESMITH.EXE GUIDE_OR_FOLDER...
set -euo pipefail
linux=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
windows=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
# Without address randomisation, as in tests/run-under-wine.sh: with it, a
# start now and then fails before the program runs.
read -r -a wine <<<"${WINE:-setarch $(uname -m) -R /usr/lib/wine/wine64}"
export WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every file of a folder with its checksum.
listing() {
  (cd "$1" && find . -type f -print0 | sort -z | while IFS= read -r -d '' f; do
    printf '%s %s\n' "$f" "$(sha256sum < "$f" | cut -c1-64)"
  done)
}

# Whether the two runs differ only by pages whose names Windows cannot hold:
# the same console lines but for a Can't-create warning in place of each such
# page's Writing line, and the same pages but those.
differsOnlyByWindowsNames() {
  [ "$ws" = 1 ] || return 1
  [ "$(wc -l < "$work/l.txt")" = "$(wc -l < "$work/w.txt")" ] || return 1
  paste -d '\n' "$work/l.txt" "$work/w.txt" | LC_ALL=C awk '
    NR % 2 == 1 { l = $0; next }
    l == $0 { next }
    index(l, "Writing out/") == 1 && $0 == "Pagesmith error: Can'"'"'t create file " substr(l, 9) " " {
      name = substr(l, 13, length(l) - 17)
      if (name ~ /[<>:"|?*\\\001-\037]/ || tolower(name) ~ /(^|\/)(con|prn|aux|nul|com[1-9]|lpt[1-9])( |\.|\/|$)/) {
        print "./out/" name ".html"; next
      }
    }
    { exit 1 }' > "$work/refused.txt" || return 1
  [ -s "$work/refused.txt" ] || return 1
  cmp -s <(listing "$work/l" | LC_ALL=C awk 'NR == FNR { gone[$0]; next }
             !(substr($0, 1, length($0) - 65) in gone)' "$work/refused.txt" -) \
         <(listing "$work/w")
}

guides=0 differ=0 refused=0
while IFS= read -r -d '' guide; do
  guides=$((guides + 1))
  rm -rf "$work/l" "$work/w"
  mkdir -p "$work/l/out" "$work/w/out"
  ls=0 ws=0
  (cd "$work/l" && exec "$linux" "$guide" out/ > ../l.txt 2>&1) || ls=$?
  (cd "$work/w" && exec "${wine[@]}" "$windows" "$guide" out/ > ../w.txt 2>&1) || ws=$?
  if [ "$ls" != "$ws" ] || ! cmp -s "$work/l.txt" "$work/w.txt" ||
     ! cmp -s <(listing "$work/l") <(listing "$work/w"); then
    if differsOnlyByWindowsNames; then
      echo "pages that Windows cannot name: $guide ($(wc -l < "$work/refused.txt"))"
      refused=$((refused + 1))
      continue
    fi
    echo "differs: $guide (status $ls on Linux, $ws under Wine)"
    diff <(cat "$work/l.txt"; listing "$work/l") \
         <(cat "$work/w.txt"; listing "$work/w") | head -10 || true
    differ=$((differ + 1))
  fi
done < <(for a in "$@"; do
  if [ -d "$a" ]; then find "$(cd "$a" && pwd)" -maxdepth 1 -type f -print0 | sort -z
  else printf '%s\0' "$(cd "$(dirname "$a")" && pwd)/$(basename "$a")"; fi
done)

echo "$guides guides, $differ differ between the Linux build and the Windows build" \
  "($refused with pages that Windows cannot name)"
[ "$guides" -gt 0 ] && [ "$differ" = 0 ]
