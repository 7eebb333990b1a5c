#!/usr/bin/env bash
# Converts each guide with the Linux build and with the Windows build under
# Wine, each into a fresh folder, and checks that both print the same console
# lines, end with the same status and write the same pages, byte for byte.
# Wine keeps a Windows file name in UTF-8, so the Linux build's names (the
# guide's ISO-8859-1 bytes) are compared in UTF-8.
#
# One difference is expected: a node whose name Windows cannot hold as a file
# name (one of the characters < > : " | ? * \ or a control character, or a
# device name) ends the Windows run with the Can't-create error. Such a guide
# counts as the same when the Windows run printed what the Linux run printed
# up to that node, and wrote the same pages up to it.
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

# Every file of a folder, named in UTF-8, with its checksum.
listing() {
  (cd "$1" && find . -type f -print0 | sort -z | while IFS= read -r -d '' f; do
    printf '%s %s\n' "$(printf '%s' "$f" | iconv -f "$2" -t UTF-8)" "$(sha256sum < "$f" | cut -c1-64)"
  done)
}

# Whether the Windows run stopped at a name that Windows cannot hold, having
# done what the Linux run did before it.
stoppedAtAWindowsName() {
  local last name
  last=$(grep -a "^Pagesmith error: Can't create file " "$work/w.txt" | tail -n 1) || return 1
  name=${last#Pagesmith error: Can\'t create file out/}
  name=${name% }
  name=${name%.html}
  # Only where Linux created that page.
  grep -aqxF "Writing out/$name.html" "$work/l.txt" || return 1
  if ! printf '%s' "$name" | LC_ALL=C grep -aq '[<>:"|?*\\[:cntrl:]]' &&
     ! printf '%s' "$name" | grep -aqiE '(^|/)(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])( |\.|/|$)'; then
    return 1
  fi
  # The same console up to the refused page, and the same pages that far.
  local n
  n=$(grep -anxF "Writing out/$name.html" "$work/l.txt" | head -n 1 | cut -d: -f1)
  cmp -s <(head -n $((n - 1)) "$work/l.txt") <(head -n $((n - 1)) "$work/w.txt") || return 1
  comm -13 <(listing "$work/l" ISO-8859-1) <(listing "$work/w" UTF-8) | grep -q . && return 1
  return 0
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
     ! cmp -s <(listing "$work/l" ISO-8859-1) <(listing "$work/w" UTF-8); then
    if [ "$ws" = 1 ] && stoppedAtAWindowsName; then
      echo "stopped at a name that Windows cannot hold: $guide"
      refused=$((refused + 1))
      continue
    fi
    echo "differs: $guide (status $ls on Linux, $ws under Wine)"
    diff <(cat "$work/l.txt"; listing "$work/l" ISO-8859-1) \
         <(cat "$work/w.txt"; listing "$work/w" UTF-8) | head -10 || true
    differ=$((differ + 1))
  fi
done < <(for a in "$@"; do
  if [ -d "$a" ]; then find "$(cd "$a" && pwd)" -maxdepth 1 -type f -print0 | sort -z
  else printf '%s\0' "$(cd "$(dirname "$a")" && pwd)/$(basename "$a")"; fi
done)

echo "$guides guides, $differ differ between the Linux build and the Windows build" \
  "($refused stopped at a name that Windows cannot hold)"
[ "$guides" -gt 0 ] && [ "$differ" = 0 ]
