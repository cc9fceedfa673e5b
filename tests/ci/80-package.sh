#!/usr/bin/env bash
# The Debian package: cpack builds the .deb from the tested build, lintian checks it when it is
# there (its warnings are listed, an error fails), and the package is unpacked into a staging
# folder with dpkg-deb -x, never installed onto this machine. The unpacked varnex-cli must
# explain itself and convert the bundled samples exactly as the build's own varnex-cli does.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${VARNEX_BUILD_DIR:-build/default}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/package/varnex_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "no .deb made"; cat "$work/cpack.log"; exit 1; }
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Maintainer Depends

fail() { echo "FAIL: $*"; exit 1; }

depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[ -n "$(dpkg-deb --field "$deb" Description)" ] || fail "no Description"

if command -v lintian >/dev/null; then
  # lintian warns that it runs as root; CI runs so.
  lintian --pedantic --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
  grep -v '^running with root privileges' "$work/lintian.log" || true
  if grep -q '^E:' "$work/lintian.log"; then
    fail "lintian reports errors"
  fi
else
  echo "lintian is not installed: the package is not checked"
fi

stage=$work/stage
dpkg-deb -x "$deb" "$stage"
for file in usr/bin/varnex usr/bin/varnex-cli usr/share/man/man1/varnex-cli.1.gz \
  usr/share/man/man1/varnex.1.gz usr/share/applications/varnex.desktop \
  usr/share/icons/hicolor/32x32/apps/varnex.png usr/share/icons/hicolor/256x256/apps/varnex.png \
  usr/share/mime/packages/varnex.xml \
  usr/share/doc/varnex/copyright usr/share/doc/varnex/changelog.gz \
  usr/share/doc/varnex/README.md usr/share/doc/varnex/formats.md \
  usr/share/bash-completion/completions/varnex-cli; do
  [ -f "$stage/$file" ] || fail "the package lacks /$file"
done
grep -qx 'Exec=varnex %f' "$stage/usr/share/applications/varnex.desktop" || fail "desktop entry Exec"
grep -qx 'MimeType=application/x-ocb283-detail-billing;application/x-ocb283-taxil;' \
  "$stage/usr/share/applications/varnex.desktop" || fail "desktop entry MimeType"
grep -qx 'Icon=varnex' "$stage/usr/share/applications/varnex.desktop" || fail "desktop entry Icon"
grep -qx 'Categories=Office;' "$stage/usr/share/applications/varnex.desktop" ||
  fail "desktop entry Categories: one main category"
cmp -s README.md "$stage/usr/share/doc/varnex/README.md" || fail "the package's README is not ours"
zcat "$stage/usr/share/man/man1/varnex-cli.1.gz" | grep -q -- '\\-\\-report\\-dir' ||
  fail "the manual page lacks --report-dir"

for program in varnex varnex-cli; do
  if ldd "$stage/usr/bin/$program" | grep 'not found'; then
    fail "$program needs libraries the package's Depends do not bring"
  fi
done

cli=$stage/usr/bin/varnex-cli
"$cli" --help >"$work/help.txt" || fail "varnex-cli --help"
grep -q '^Usage: varnex-cli' "$work/help.txt" || fail "varnex-cli --help prints no usage"
[ "$("$cli" --version)" = 3.7.5 ] || fail "varnex-cli --version"
"$cli" --bash-completion | cmp -s - "$stage/usr/share/bash-completion/completions/varnex-cli" ||
  fail "the packaged bash completion is not the one varnex-cli writes"

# One extraction and one report from the staged program, against the build's own.
for side in staged built; do
  mkdir -p "$work/$side"
  cp -p samples/file0001.dat samples/taxil0001.dat "$work/$side/"
done
(cd "$work/staged" && "$cli" extract --summary file0001.dat &&
  "$cli" taxil taxil0001.dat report.txt) | sed -E 's/in [0-9]+ Secs/in # Secs/; s#/staged/#/X/#' \
  >"$work/staged.out" || fail "the staged varnex-cli failed: $(cat "$work/staged.out")"
(cd "$work/built" && "$build/varnex-cli" extract --summary file0001.dat &&
  "$build/varnex-cli" taxil taxil0001.dat report.txt) |
  sed -E 's/in [0-9]+ Secs/in # Secs/; s#/built/#/X/#' >"$work/built.out"
cat "$work/staged.out"
diff "$work/built.out" "$work/staged.out" || fail "the staged varnex-cli prints otherwise"
# The manifests name their inputs by path: compared with the two folders' names made one.
diff -r -x varnex-manifest.json "$work/built" "$work/staged" ||
  fail "the staged varnex-cli writes otherwise"
for manifest in "$work"/built/*_FDTIL/varnex-manifest.json; do
  [ -f "$manifest" ] || fail "no manifest in the output folder"
  diff <(sed 's#/built/#/X/#' "$manifest") \
    <(sed 's#/staged/#/X/#' "$work/staged/${manifest#"$work/built/"}") ||
    fail "the staged varnex-cli writes another manifest"
done
grep -q '^Summary: .* end-of-data record met$' "$work/staged.out" || fail "no summary line"
echo "package OK"
