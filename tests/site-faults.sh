#!/usr/bin/env bash
# pagesmith-site under the faults that users meet: the run killed from
# outside at several moments, a conversion killed, a second run on the same
# OUTPUT, a full disk, pages that cannot be written, and a re-run with
# nothing changed. After each, the next plain run must leave the very tree
# that one clean run leaves.
#
#   tests/site-faults.sh SITE_BINARY
set -u
site=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
passed=0
failed=0

pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() { failed=$((failed + 1)); echo "FAILED: $1"; }

# A collection: 4 folders of 30 guides, each of 30 nodes linking to each
# other and to guides of the collection, and one guide that ends inside a
# command (it fails on its own bytes, in every run).
src=$work/src
for d in 1 2 3 4; do
  mkdir -p "$src/d$d"
  for g in $(seq 1 30); do
    {
      for n in $(seq 1 30); do
        printf '@node N%d "Node %d of guide %d"\n' "$n" "$n" "$g"
        for k in 1 2 3 4 5 6; do
          printf 'Text @{b}%d@{ub} @{"next" link N%d} @{"other" link /d%d/g%d.guide/N%d}\n' \
            "$k" $(((n % 30) + 1)) $(((g % 4) + 1)) $(((n % 30) + 1)) "$k"
        done
        printf '@endnode\n'
      done
    } >"$src/d$d/g$g.guide"
  done
done
printf '@node Main "Cut short"\nText @{"label' >"$src/d1/broken.guide"

out=$work/out
# The files of a tree with their bytes, but for what differs between two
# runs by nature: the lock (the process that holds it) and the state's
# journal number.
snapshot() {
  (cd "$1" && find . -type f ! -path ./.pagesmith-site/lock ! -path ./.pagesmith-site/state \
    -exec md5sum {} + | LC_ALL=C sort -k 2 && grep -v '^J' .pagesmith-site/state | md5sum)
}

run() { "$site" "$@" >"$work/console" 2>&1; }

rm -rf "$out"
run -j 2 "$src" "$out"
clean_status=$?
snapshot "$out" >"$work/clean"
grep -Fqx "pagesmith-site: failed: d1/broken.guide: Pagesmith error: read error. (its log: $out/d1/broken.guide/pagesmith.log)" \
  "$work/console" && [ "$clean_status" = 1 ] && pass "a clean run fails on the broken guide alone" ||
  fail "a clean run: status $clean_status, console: $(cat "$work/console")"

same_as_clean() { # NAME: the tree in $out against the clean run's
  if snapshot "$out" | cmp -s - "$work/clean"; then
    pass "$1"
  else
    fail "$1: $(snapshot "$out" | diff - "$work/clean" | head -5)"
  fi
}

# 1. The run killed from outside at several moments, then a plain run.
for signal in KILL TERM HUP INT; do
  for delay in 0.02 0.08 0.2; do
    rm -rf "$out"
    "$site" -j 2 "$src" "$out" >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -s "$signal" "$pid" 2>/dev/null
    wait "$pid"
    first=$?
    case "$signal:$first" in
      KILL:137 | KILL:0 | KILL:1 | *:130 | *:0 | *:1) ;;
      *) fail "SIG$signal at $delay s: the run ended with status $first" ;;
    esac
    run "$src" "$out"
    status=$?
    [ "$status" = "$clean_status" ] || fail "SIG$signal at $delay s: the next run's status is $status"
    same_as_clean "SIG$signal at $delay s, then a plain run"
  done
done

# The records of a guide's conversion, where a pipe makes it wait until it
# is killed.
records_of() { # FOLDER: its records' path (FNV-1a of the folder's path)
  local h=-3750763034362895579 i c
  for ((i = 0; i < ${#1}; i++)); do
    printf -v c '%d' "'${1:i:1}"
    h=$(((h ^ c) * 1099511628211))
  done
  printf '%s/.pagesmith-site/%016x.records' "$out" "$h"
}
conversion_of() { # GUIDE: the process converting it, once it runs
  local i c
  for ((i = 0; i < 200; i++)); do
    for c in /proc/[0-9]*/cmdline; do
      if [ "$(tr '\0' ' ' 2>/dev/null <"$c")" = "pagesmith $1 ${out}/$(basename "$(dirname "$1")")/$(basename "$1")/ " ]; then
        c=${c#/proc/}
        echo "${c%/cmdline}"
        return
      fi
    done
    sleep 0.05
  done
}

# 3. A conversion killed: that guide alone fails, the run goes on, and the
# next run converts it.
rm -rf "$out"
mkdir -p "$out/.pagesmith-site"
mkfifo "$(records_of d2/g7.guide)"
"$site" -j 2 "$src" "$out" >"$work/console" 2>&1 &
pid=$!
child=$(conversion_of "$src/d2/g7.guide")
[ -n "$child" ] && kill -KILL "$child"
: >"$(records_of d2/g7.guide)" & # the run reads what the conversion left: nothing
wait "$pid"
status=$?
rm -f "$(records_of d2/g7.guide)"
if grep -Fqx "pagesmith-site: failed: d2/g7.guide: killed by signal 9 (Killed) (its log: $out/d2/g7.guide/pagesmith.log)" "$work/console" &&
  grep -q '^pagesmith-site: 119 guides converted (119 in this run), 2 failed' "$work/console" && [ "$status" = 1 ]; then
  pass "a killed conversion costs its guide alone"
else
  fail "a killed conversion: status $status, console: $(head -c 600 "$work/console")"
fi
run "$src" "$out"
grep -q '^pagesmith-site: 120 guides converted (1 in this run), 1 failed' "$work/console" ||
  fail "the next run after a killed conversion: $(cat "$work/console")"
same_as_clean "a killed conversion, then a plain run"

# 4. A second run on the same OUTPUT refuses at once and touches nothing.
rm -rf "$out"
run "$src" "$out"
cp "$src/d3/g2.guide" "$src/d3/new.guide" # a new guide: converted, and held up there
mkfifo "$(records_of d3/new.guide)"
"$site" -j 2 "$src" "$out" >/dev/null 2>&1 &
pid=$!
child=$(conversion_of "$src/d3/new.guide")
during=$(snapshot "$out")
run "$src" "$out"
status=$?
after=$(snapshot "$out")
if [ -n "$child" ] && [ "$status" = 1 ] && [ "$during" = "$after" ] &&
  [ "$(cat "$work/console")" = "pagesmith-site: $out: another run of pagesmith-site is writing it (process $pid); nothing was done: run again once it has ended" ]; then
  pass "a second run at once refuses and touches nothing"
else
  fail "a second run at once: status $status, console: $(cat "$work/console")"
fi
[ -n "$child" ] && kill -KILL "$child"
: >"$(records_of d3/new.guide)" &
wait "$pid"
rm -f "$(records_of d3/new.guide)" "$src/d3/new.guide"
run "$src" "$out"
same_as_clean "two runs at once, then a plain run"

# 6. A re-run with nothing changed writes nothing, and says the failure on
# the guide's own bytes again.
sleep 1.1 # a file system's dates may be of whole seconds
touch "$work/mark"
run "$src" "$out"
status=$?
written=$(find "$out" -newer "$work/mark" -type f ! -path "$out/.pagesmith-site/lock")
if [ "$status" = 1 ] && [ -z "$written" ] &&
  grep -Fqx "pagesmith-site: failed: d1/broken.guide: Pagesmith error: read error. (its log: $out/d1/broken.guide/pagesmith.log)" "$work/console" &&
  grep -q '^pagesmith-site: 120 guides converted (0 in this run), 1 failed' "$work/console"; then
  pass "a re-run with nothing changed writes nothing"
else
  fail "a re-run with nothing changed: status $status, wrote: $written; console: $(cat "$work/console")"
fi

# 5. Pages that cannot be written, with --force: a line names the file, and
# the state keeps the guide, which the next run converts once they can be.
as_user() { if [ "$(id -u)" = 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi; }
if [ "$(id -u)" != 0 ] || command -v runuser >/dev/null; then
  rm -rf "$out"
  [ "$(id -u)" = 0 ] && chown -R nobody "$work"
  as_user "$site" "$src" "$out" >/dev/null 2>&1
  chmod -R a-w "$out/d4/g9.guide"
  as_user "$site" --force "$src" "$out" >"$work/console" 2>&1
  status=$?
  chmod -R u+w "$out/d4/g9.guide"
  if [ "$status" = 1 ] && grep -Fqx "pagesmith-site: failed: d4/g9.guide: cannot write $out/d4/g9.guide/pagesmith.log: Permission denied" "$work/console"; then
    pass "--force on pages that cannot be written names them"
  else
    fail "--force on pages that cannot be written: status $status, console: $(head -c 600 "$work/console")"
  fi
  as_user "$site" "$src" "$out" >"$work/console" 2>&1
  grep -q '^pagesmith-site: 120 guides converted (1 in this run), 1 failed' "$work/console" ||
    fail "the run after --force on read-only pages: $(cat "$work/console")"
  same_as_clean "read-only pages with --force, then a plain run"
  [ "$(id -u)" = 0 ] && chown -R "$(id -u)" "$work"
fi

# 2. A full disk: a small file system of the test's own, where it may mount
# one. One line names the disk full and the file; once there is room, a
# plain run completes the site.
if [ "$(id -u)" = 0 ] && command -v unshare >/dev/null && unshare -m true 2>/dev/null; then
  for size in 64k 400k 1m 3m; do
    unshare -m bash -c '
      site=$1 src=$2 work=$3 size=$4
      mkdir -p "$work/disk" && mount -t tmpfs -o size=$size tmpfs "$work/disk" || exit 9
      out=$work/disk/out
      "$site" -j 2 "$src" "$out" >"$work/console" 2>&1
      echo $? >"$work/first"
      mount -o remount,size=64m "$work/disk"
      "$site" -j 2 "$src" "$out" >/dev/null 2>&1
      (cd "$out" && find . -type f ! -name lock ! -name state ! -name pagesmith.log | LC_ALL=C sort | xargs md5sum) >"$work/after"
      "$site" -j 2 "$src" "$work/disk/clean" >/dev/null 2>&1
      (cd "$work/disk/clean" && find . -type f ! -name lock ! -name state ! -name pagesmith.log | LC_ALL=C sort | xargs md5sum) >"$work/fresh"
    ' _ "$site" "$src" "$work" "$size"
    [ $? = 9 ] && { echo "skipped: a full disk (no tmpfs can be mounted here)"; break; }
    lines=$(wc -l <"$work/console")
    if [ "$(cat "$work/first")" = 1 ] && [ "$lines" = 1 ] &&
      grep -Eqx 'pagesmith-site: (.*: )?the disk is full: cannot write .*; nothing more is written: run again once there is room' "$work/console"; then
      pass "a full disk of $size ends the run with one line"
    else
      fail "a full disk of $size: status $(cat "$work/first"), console: $(head -c 600 "$work/console")"
    fi
    cmp -s "$work/after" "$work/fresh" && pass "a full disk of $size, then room made and a plain run" ||
      fail "a full disk of $size, then a plain run: $(diff "$work/after" "$work/fresh" | head -5)"
  done
else
  echo "skipped: a full disk (needs root and unshare to mount a small file system)"
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
