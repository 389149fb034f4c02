#!/usr/bin/env bash
# Usage: check_install.sh BUILD_DIR SOURCE_DIR PROGRAM...
# Installs BUILD_DIR into a temporary prefix and checks what a user's system would get:
# the programs and fonts in the program folder, relative links in bin, desktop entries and
# icons for the built programs only, the document types and the README.
set -uo pipefail
build=$1 src=$2
shift 2
programs=("$@")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
progdir=$prefix/lib/signsuite

built() { local p; for p in "${programs[@]}"; do [ "$p" = "$1" ] && return 0; done; return 1; }

for p in "${programs[@]}"; do
  [ -x "$progdir/$p" ] || fail "$p is not an executable in lib/signsuite"
  link=$prefix/bin/$p
  if [ ! -L "$link" ]; then
    fail "bin/$p is not a link"
  else
    [ "$(readlink "$link")" = "../lib/signsuite/$p" ] || fail "bin/$p points to $(readlink "$link")"
    [ "$(readlink -f "$link")" = "$(readlink -f "$progdir/$p")" ] || fail "bin/$p does not resolve"
  fi
done

for f in "$src"/fonts/*.PTN "$src"/fonts/*.FNT; do
  [ -f "$progdir/$(basename "$f")" ] || fail "font $(basename "$f") missing"
done
if built pixlet && [ -f "$build/bin/ColorDef.INI" ]; then
  [ -f "$progdir/ColorDef.INI" ] || fail "ColorDef.INI missing"
fi
# Only what the suite ships lies in the program folder (no tests, no build leftovers).
while IFS= read -r f; do
  name=$(basename "$f")
  case $name in
    *.PTN | *.FNT | ColorDef.INI) ;;
    *) built "$name" || fail "unexpected file in lib/signsuite: $name" ;;
  esac
done < <(find "$progdir" -mindepth 1)

validate=$(command -v desktop-file-validate || true)
[ -n "$validate" ] || echo "note: desktop-file-validate not installed, entries checked by hand only"
entries=0
for p in gatex pixlet framix linex tallo cuedeck mendo trans; do
  entry=$prefix/share/applications/signsuite-$p.desktop
  if ! built "$p"; then
    [ ! -e "$entry" ] || fail "desktop entry of $p installed but $p is not built"
    continue
  fi
  entries=$((entries + 1))
  if [ ! -f "$entry" ]; then
    fail "desktop entry of $p missing"
    continue
  fi
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  [ "${exec_line%% *}" = "$p" ] || fail "$p: Exec=$exec_line"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$p: icon $icon missing"
  if [ -n "$validate" ]; then
    out=$("$validate" "$entry" 2>&1) || fail "$p: desktop-file-validate: $out"
  fi
done
if built gatex; then
  grep -qx 'Name=Sign Suite' "$prefix/share/applications/signsuite-gatex.desktop" ||
    fail "the launcher's entry is not named Sign Suite"
fi

mime=$prefix/share/mime/packages/signsuite.xml
[ -f "$mime" ] || fail "MIME package missing"
for t in anx lnx scr seq sch; do
  grep -q "type=\"application/x-signsuite-$t\"" "$mime" 2>/dev/null || fail "MIME type $t missing"
  [ -f "$prefix/share/icons/hicolor/scalable/mimetypes/application-x-signsuite-$t.svg" ] ||
    fail "icon of document type $t missing"
done
# The shared MIME database takes the package: globs ignore case, .seq, .int and .sch weigh
# little.
if command -v update-mime-database >/dev/null && [ -f "$mime" ]; then
  mkdir -p "$tmp/mimedb/packages"
  cp "$mime" "$tmp/mimedb/packages/"
  if update-mime-database "$tmp/mimedb" >/dev/null 2>&1; then
    for g in 50:application/x-signsuite-anx:*.anx 50:application/x-signsuite-lnx:*.lnx \
      50:application/x-signsuite-scr:*.scr 10:application/x-signsuite-seq:*.seq \
      10:application/x-signsuite-seq:*.int 10:application/x-signsuite-sch:*.sch; do
      grep -qxF "$g" "$tmp/mimedb/globs2" || fail "MIME glob $g not as expected"
    done
  else
    fail "update-mime-database refused the MIME package"
  fi
fi
[ -f "$prefix/share/doc/signsuite/README.md" ] || fail "README missing"

# Run from the installed tree: the program folder is the real one behind the link, and the
# work folder lies in the user's own state folder.
if built signctl; then
  home=$tmp/home
  mkdir -p "$home"
  folders=$(env -u SIGNSUITE_WINDIR -u SIGNSUITE_PROGDIR -u SIGNSUITE_WORKDIR \
    -u XDG_CONFIG_HOME -u XDG_STATE_HOME HOME="$home" "$prefix/bin/signctl" --folders 2>&1)
  expected="settings folder: $home/.config/signsuite
program folder: $(readlink -f "$progdir")
work folder: $home/.local/state/signsuite"
  [ "$folders" = "$expected" ] || fail "signctl --folders said:
$folders
expected:
$expected"
fi

echo "checked ${#programs[@]} programs and $entries desktop entries"
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "install layout: ok"
