#!/usr/bin/env bash
# Runs the test runner's cases against the Windows build under Wine: the same
# harness and tables, with the binary started through Wine. Cases that need
# what Wine cannot give (another user's permissions, a POSIX answer) are
# skipped and say so.
#
#   tests/run-under-wine.sh TEST_BUILD_FOLDER PAGESMITH.EXE [ctest options]
set -euo pipefail
tests=$(cd "$1" && pwd)
exe=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
export WINEDEBUG=-all
# Address randomisation sometimes takes the address that Wine needs for its
# shared data, and the start fails; without it every start succeeds.
export PAGESMITH_RUNNER="setarch $(uname -m) -R /usr/lib/wine/wine64"
export PAGESMITH_BINARY=$exe
# The first start in a fresh prefix sets it up, which takes a while, and
# leaves Wine's own servers running: start them here, away from the cases'
# pipes, so that no case waits on them.
# (One already running, persistent or not, serves as well.)
wineserver -p 2>/dev/null || true
$PAGESMITH_RUNNER cmd /c exit </dev/null >/dev/null 2>&1 || true
# Memcheck runs the Linux build alone.
(cd "$tests" && ctest --output-on-failure --no-tests=error --exclude-regex '^Memcheck\.' "$@")
