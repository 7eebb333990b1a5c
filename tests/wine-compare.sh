#!/usr/bin/env bash
# Converts each guide with the Linux build and with the Windows build under
# Wine, each into a fresh folder, and checks that both print the same console
# lines, end with the same status and write the same pages, byte for byte,
# under the same names (both name pages in UTF-8).
#
# Two differences are expected, both from what Windows does with names:
# - a node whose name Windows cannot hold as a file name (one of the
#   characters < > : " | ? * \ or a control character, or a device name)
#   costs that node alone there: a Can't-create warning stands in place of its
#   Writing line (and, with no page open, the next node finds no page to end
#   without its endnode: that warning, anywhere before the next Writing line,
#   stands on Linux alone), that page is missing, and the run ends with
#   status 1;
# - two nodes whose names differ only in letter case write one page, which
#   holds what the later of them wrote.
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

# Whether the two runs differ only as Windows names make them differ (above).
# Leaves the pages that Windows could not name in refused.txt.
differsOnlyByWindowsNames() {
  LC_ALL=C awk '
    FNR == NR { l[++nl] = $0; next }
    { w[++nw] = $0 }
    END {
      i = 1; j = 1; refusedOpen = 0
      while (i <= nl && j <= nw) {
        # The node after a refused one finds no page to end: its warning
        # stands on Linux alone, anywhere before the next Writing line.
        if (refusedOpen && l[i] != w[j] && l[i] ~ /^Pagesmith error: a node was found without its endnode$/) {
          refusedOpen = 0; i++; continue
        }
        if (index(l[i], "Writing ") == 1) refusedOpen = 0
        if (l[i] == w[j]) { i++; j++; continue }
        if (index(l[i], "Writing out/") != 1 ||
            w[j] != "Pagesmith error: Can'"'"'t create file " substr(l[i], 9) " ") exit 1
        name = substr(l[i], 13, length(l[i]) - 17)
        if (name !~ /[<>:"|?*\\\001-\037]/ &&
            tolower(name) !~ /(^|\/)(con|conin\$|conout\$|prn|aux|nul|com[0-9]|lpt[0-9])( |\.|\/|$)/) exit 1
        print "./out/" name ".html"
        i++; j++; refusedOpen = 1
      }
      if (i <= nl || j <= nw) exit 1
    }' "$work/l.txt" "$work/w.txt" > "$work/refused.txt" || return 1
  if [ -s "$work/refused.txt" ]; then [ "$ws" = 1 ] || return 1; else [ "$ws" = "$ls" ] || return 1; fi
  # The Linux pages but the refused ones, each path in lower case with the
  # page that the last Writing line of that path wrote, against the Windows
  # pages, each path in lower case.
  cmp -s <(listing "$work/l" | LC_ALL=C awk '
             FILENAME == ARGV[1] { gone[$0]; next }
             FILENAME == ARGV[2] { if (index($0, "Writing ") == 1) order["./" substr($0, 9)] = FNR; next }
             {
               path = substr($0, 1, length($0) - 65)
               if (path in gone) next
               folded = tolower(path)
               if (!(folded in best) || order[path] > best[folded]) { best[folded] = order[path]; line[folded] = folded substr($0, length($0) - 64) }
             }
             END { for (f in line) print line[f] }' "$work/refused.txt" "$work/l.txt" - | sort) \
         <(listing "$work/w" | LC_ALL=C awk '{ print tolower(substr($0, 1, length($0) - 65)) substr($0, length($0) - 64) }' | sort)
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
      echo "names that Windows reads otherwise: $guide ($(wc -l < "$work/refused.txt") refused)"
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
  "($refused with names that Windows reads otherwise)"
[ "$guides" -gt 0 ] && [ "$differ" = 0 ]
