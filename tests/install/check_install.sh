#!/usr/bin/env bash
# Usage: check_install.sh BUILD_DIR SOURCE_DIR PROGRAM...
# Installs BUILD_DIR into a temporary prefix and checks what a user's system would get:
# the programs and fonts in the program folder, relative links in bin under the suite's
# names, desktop entries and icons for the built programs only, the document types (against
# the system's own MIME database), the manual pages and the package documents.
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

# The command a program has in bin: signctl and signsim keep their names, the launcher is
# signsuite (and signsuite-gatex), the others carry the suite's prefix.
commands_of() {
  case $1 in
    signsim | signctl) echo "$1" ;;
    gatex) echo signsuite signsuite-gatex ;;
    *) echo "signsuite-$1" ;;
  esac
}
expected_bin=()
for p in "${programs[@]}"; do
  [ -x "$progdir/$p" ] || fail "$p is not an executable in lib/signsuite"
  for c in $(commands_of "$p"); do
    expected_bin+=("$c")
    link=$prefix/bin/$c
    if [ ! -L "$link" ]; then
      fail "bin/$c is not a link"
    else
      [ "$(readlink "$link")" = "../lib/signsuite/$p" ] || fail "bin/$c points to $(readlink "$link")"
      [ "$(readlink -f "$link")" = "$(readlink -f "$progdir/$p")" ] || fail "bin/$c does not resolve"
    fi
  done
done
# Nothing else in bin: no short program names that other packages may have.
for f in "$prefix"/bin/*; do
  name=$(basename "$f")
  printf '%s\n' "${expected_bin[@]}" | grep -qxF "$name" || fail "unexpected command bin/$name"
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
for p in gatex pixlet framix linex tallo cuedeck mendo trans reelo; do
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
  read -r command _ <<<"$(commands_of "$p")"
  [ "${exec_line%% *}" = "$command" ] || fail "$p: Exec=$exec_line"
  [ -L "$prefix/bin/${exec_line%% *}" ] || fail "$p: Exec names no installed command"
  wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
  [ "$wm_class" = "signsuite-$p" ] || fail "$p: StartupWMClass=$wm_class"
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
# little, .anx and .lnx weigh as much as the other types that claim them.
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
# Beside the system's own types (shared-mime-info also claims *.anx for Annodex and *.lnx for
# Atari Lynx ROMs): the content decides, so the suite's documents are the suite's, in upper
# and lower case, while an Annodex or Lynx file keeps its own type.
system_mime=/usr/share/mime/packages
if command -v update-mime-database >/dev/null && command -v gio >/dev/null &&
  [ -d "$system_mime" ] && [ -f "$mime" ]; then
  data=$tmp/data
  mkdir -p "$data/mime/packages" "$tmp/docs"
  cp "$system_mime"/*.xml "$mime" "$data/mime/packages/"
  update-mime-database "$data/mime" >/dev/null 2>&1 || fail "the system's MIME database with ours"
  docs=$tmp/docs
  cp "$src/samples/NEWS.ANX" "$docs/NEWS.ANX"
  cp "$src/samples/NEWS.ANX" "$docs/news.anx"
  printf '[System]\r\nPage Count=1\r\nPage1_NAME=One\r\n' >"$docs/HELLO.LNX"
  cp "$docs/HELLO.LNX" "$docs/hello.lnx"
  mkdir -p "$docs/foreign"
  { printf 'LYNX'; head -c 60 /dev/zero; } >"$docs/foreign/GAME.LNX"
  { printf 'OggS'; head -c 24 /dev/zero; printf 'fishead\0'; head -c 20 /dev/zero
    printf 'CMML\0\0\0\0'; head -c 64 /dev/zero; } >"$docs/foreign/TALK.ANX"
  type_of() {
    XDG_DATA_HOME=$data XDG_DATA_DIRS=$data gio info -a standard::content-type "$1" 2>/dev/null |
      sed -n 's/^ *standard::content-type: //p'
  }
  for f in NEWS.ANX:application/x-signsuite-anx news.anx:application/x-signsuite-anx \
    HELLO.LNX:application/x-signsuite-lnx hello.lnx:application/x-signsuite-lnx \
    foreign/GAME.LNX:application/x-atari-lynx-rom foreign/TALK.ANX:application/annodex; do
    got=$(type_of "$docs/${f%%:*}")
    [ "$got" = "${f#*:}" ] || fail "MIME type of ${f%%:*} is \"$got\", not ${f#*:}"
  done
else
  echo "note: gio or the system's MIME packages missing, document types not checked against them"
fi
doc=$prefix/share/doc/signsuite
[ -f "$doc/README.md" ] || fail "README missing"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$doc/copyright" 2>/dev/null || fail "copyright missing or not machine-readable"
gzip -t "$doc/changelog.gz" 2>/dev/null || fail "changelog.gz missing or broken"

# A manual page for every command in bin, compressed; the launcher's two names share one.
for c in "${expected_bin[@]}"; do
  page=$prefix/share/man/man1/$c.1.gz
  if [ ! -e "$page" ]; then
    fail "no manual page for $c"
  elif ! gzip -dc "$page" | grep -q '^\.TH '; then
    fail "manual page of $c is not a compressed page"
  fi
done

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
