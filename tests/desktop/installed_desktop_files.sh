#!/usr/bin/env bash
# The files the desktop reads, as `cmake --install` lays them out: the desktop entry passes
# desktop-file-validate without a hint and offers varnex for both switch file types with the file as %f, and
# with the installed MIME package in a scratch XDG_DATA_HOME, GIO names the type of each switch
# file by its label (behind the prefix whatever the name; at the start of a file without the
# prefix) and claims no other file, whatever its name.
# Usage: installed_desktop_files.sh BUILD_DIR MKSAMPLE SOURCE_DIR
set -euo pipefail
build=$1
mksample=$2
source=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/usr" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
share=$work/usr/share
entry=$share/applications/varnex.desktop
[ -f "$share/mime/packages/varnex.xml" ] || fail "no MIME package installed"
# Valid, and without a hint either (one main category, so the menu lists it once).
validated=$(desktop-file-validate "$entry" 2>&1) || fail "the desktop entry is not valid: $validated"
[ -z "$validated" ] || fail "desktop-file-validate: $validated"
grep -qx 'Exec=varnex %f' "$entry" || fail "the desktop entry does not take the file as %f"

update-mime-database "$share/mime" 2>/dev/null
update-desktop-database "$share/applications"
# GIO offers only applications whose program it finds on PATH.
export XDG_DATA_HOME=$share XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME=$work/config
export PATH=$work/usr/bin:$PATH

detail=application/x-ocb283-detail-billing
taxil=application/x-ocb283-taxil
files=$work/files
mkdir "$files"
cp "$source/samples/file0001.dat" "$source/samples/taxil0001.dat" "$files/"
cp "$files/file0001.dat" "$files/file0001"
cp "$files/taxil0001.dat" "$files/taxil0001"
"$mksample" detail --no-prefix --records 20 "$files/unprefixed.dat" >/dev/null
cp "$files/unprefixed.dat" "$files/unprefixed"
head -c 8192 /dev/zero >"$files/zeros.dat"
printf 'calls of the night shift\n' >"$files/notes.dat"
printf 'calls of the night shift\n' >"$files/notes"
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' >"$files/picture.dat"

type_of() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
checked=0
while read -r name expected; do
  got=$(type_of "$files/$name")
  case $expected in
    none) [ "$got" != "$detail" ] && [ "$got" != "$taxil" ] || fail "$name is taken for $got" ;;
    *) [ "$got" = "$expected" ] || fail "$name: $got, not $expected" ;;
  esac
  checked=$((checked + 1))
done <<LIST
file0001.dat $detail
file0001 $detail
taxil0001.dat $taxil
taxil0001 $taxil
unprefixed.dat $detail
unprefixed $detail
zeros.dat none
notes.dat none
notes none
picture.dat none
LIST

for type in "$detail" "$taxil"; do
  offered=$(gio mime "$type")
  [[ $offered == *varnex.desktop* ]] || fail "varnex is not offered for $type: $offered"
done
for name in file0001.dat taxil0001; do
  icons=$(gio info -a standard::icon "$files/$name" | sed -n 's/^ *standard::icon: //p')
  [ "${icons%%,*}" = varnex ] || fail "$name does not have the program's icon: $icons"
done
echo "$checked passed, 0 failed"
