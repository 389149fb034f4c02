#!/usr/bin/env bash
# Usage: check_commands.sh BIN_DIR SOURCE_DIR PROGRAM...
# Each built program run as a user without a display would run it: "--help" prints the usage
# on the standard output and exits 0 (a program that opened a window would fail without a
# display), and the command's manual page in desktop/man is well formed, has the usual
# sections, names exactly the options the usage names and every exit status it names.
# "signsim --show" without a display says why and exits 2.
set -uo pipefail
bin=$1 src=$2
shift 2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

command_of() {
  case $1 in
    signsim | signctl) echo "$1" ;;
    gatex) echo signsuite ;;
    *) echo "signsuite-$1" ;;
  esac
}
# The long options a text names, one a line, sorted; --help is every command's.
options() { grep -oE -- '--[a-z][a-z0-9-]*' | grep -vx -- '--help' | sort -u; }

for p in "$@"; do
  cmd=$(command_of "$p")
  page=$src/desktop/man/$cmd.1
  "${headless[@]}" timeout 60 "$bin/$p" --help >"$tmp/help" 2>"$tmp/err"
  rc=$?
  [ "$rc" -eq 0 ] || fail "$p --help exited $rc: $(head -3 "$tmp/err")"
  head -1 "$tmp/help" | grep -q '^Usage: ' || fail "$p --help printed no usage on stdout"
  if [ ! -f "$page" ]; then
    fail "no manual page $cmd.1"
    continue
  fi
  if ! MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$tmp/page" 2>"$tmp/warnings" ||
    [ -s "$tmp/warnings" ]; then
    fail "$cmd.1: $(head -3 "$tmp/warnings")"
  fi
  for s in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' FILES EXAMPLES; do
    grep -q "^\.SH \"*$s\"*\$" "$page" || fail "$cmd.1 has no $s section"
  done
  # The page's own options: without its examples and its references to other commands.
  awk '/^[A-Z]/ { skip = ($0 == "EXAMPLES" || $0 == "SEE ALSO") } !skip' "$tmp/page" |
    options >"$tmp/page-options"
  options <"$tmp/help" >"$tmp/help-options"
  if ! diff -q "$tmp/help-options" "$tmp/page-options" >/dev/null; then
    fail "$p: --help and $cmd.1 name different options (< usage only, > page only):
$(diff "$tmp/help-options" "$tmp/page-options" | grep '^[<>]')"
  fi
  # Every exit status the usage names ("14 when the line went away") is on the page too.
  awk '/^[A-Z]/ { keep = ($0 == "EXIT STATUS") } keep' "$tmp/page" >"$tmp/page-exit"
  for n in $(grep -oE '\b[0-9]+ (when|for)\b' "$tmp/help" | cut -d' ' -f1 | sort -un); do
    grep -qw "$n" "$tmp/page-exit" || fail "$p: --help names exit status $n, $cmd.1 does not"
  done
done

for p in "$@"; do
  [ "$p" = signsim ] || continue
  "${headless[@]}" timeout 60 "$bin/signsim" --show --for 1 --disk "$tmp/disk" \
    >/dev/null 2>"$tmp/err"
  rc=$?
  [ "$rc" -eq 2 ] || fail "signsim --show without a display exited $rc"
  grep -q 'no display' "$tmp/err" && grep -q -- '--record' "$tmp/err" ||
    fail "signsim --show without a display said: $(head -3 "$tmp/err")"
done

echo "checked $# commands"
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "commands: ok"
