#!/usr/bin/env bash
# The Windows zip (made by tests/windows/run-suite): it holds varnex.exe, varnex-cli.exe and mksample.exe,
# a short README.txt for Windows users, the licence and the notices (all three with CR LF line
# ends), the full README and the samples, and its varnex-cli.exe, run under Wine,
# converts the bundled samples into exactly the bytes the Linux build writes, prints the same
# lines and exits with the same statuses; only the place of the output folder (the root of the
# input's drive on Windows) and the form of the paths differ. Each case runs in a folder of its
# own on both sides, on Windows as the drive V:.
set -euo pipefail
cd "$(dirname "$0")/../.."
linux_cli=$(realpath "${VARNEX_BUILD_DIR:-build/default}/varnex-cli")
version=$(sed -n 's/^project(Varnex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$(realpath "build/windows/package/varnex-cli-$version-win64.zip")

fail() {
  echo "FAIL: $*"
  exit 1
}
[ -f "$zip" ] || fail "no $zip (tests/windows/run-suite makes it)"

source tests/windows/wine-session.sh
work=$(mktemp -d)
trap 'end_wine_session; rm -rf "$work"' EXIT

(cd "$work" && cmake -E tar xf "$zip")
unpacked=$work/varnex-cli-$version-win64
for file in varnex.exe varnex-cli.exe mksample.exe README.txt README.md LICENSE.txt \
  THIRD-PARTY-NOTICES.txt samples/file0001.dat samples/file0002.dat samples/taxil0001.dat; do
  [ -f "$unpacked/$file" ] || fail "the zip lacks $file"
done
grep -q 'MinGW-w64' "$unpacked/THIRD-PARTY-NOTICES.txt" || fail "no notice of the MinGW-w64 runtime"
cmp -s README.md "$unpacked/README.md" || fail "the zip's README.md is not the project's"
# The texts for Windows users: every line ends in CR LF (as many CR LF pairs as LF and as CR, the
# last line too), and the licence and the notices are the project's, line for line.
for file in README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  text=$unpacked/$file
  pairs=$(grep -c $'\r$' "$text")
  [ "$pairs" -eq "$(tr -cd '\n' <"$text" | wc -c)" ] && [ "$pairs" -eq "$(tr -cd '\r' <"$text" | wc -c)" ] &&
    [ "$(tail -c 2 "$text" | od -An -tx1 | tr -d ' ')" = 0d0a ] ||
    fail "$file has a line that does not end in CR LF"
done
tr -d '\r' <"$unpacked/LICENSE.txt" | cmp -s - LICENSE || fail "LICENSE.txt is not the licence"
tr -d '\r' <"$unpacked/THIRD-PARTY-NOTICES.txt" | cmp -s - THIRD-PARTY-NOTICES.txt ||
  fail "the zip's notices are not the project's"
for words in "Varnex $version for Windows" 'varnex.exe' 'varnex-cli.exe extract' \
  'D:\3-5-05_FDTIL' 'root of the input'"'"'s drive' '--output-dir DIR'; do
  tr -d '\r' <"$unpacked/README.txt" | tr '\n' ' ' | tr -s ' ' | grep -qF -- "$words" ||
    fail "README.txt does not say \"$words\""
done
for sample in samples/*.dat; do
  cmp -s "$sample" "$unpacked/$sample" || fail "the zip's $sample is not the project's"
done
# The application manifest of each program (its resource, as the loader reads it): paths longer
# than MAX_PATH for all three, the desktop's common controls for the window alone.
manifest_of() {
  LC_ALL=C sed -n '/<assembly /,/<\/assembly>/p' "$unpacked/$1"
}
for program in varnex.exe varnex-cli.exe mksample.exe; do
  manifest_of "$program" | grep -aq '<longPathAware [^>]*>true</longPathAware>' ||
    fail "$program does not declare longPathAware"
done
manifest_of varnex.exe | grep -aq 'Microsoft.Windows.Common-Controls' ||
  fail "varnex.exe asks for no common controls"
for program in varnex-cli.exe mksample.exe; do
  ! manifest_of "$program" | grep -aq 'Common-Controls' || fail "$program asks for common controls"
done
windows_cli=$unpacked/varnex-cli.exe
# A path of this machine as Wine's Z: drive shows it.
winepath_of() {
  printf 'Z:%s' "${1//\//\\}"
}
[ "$("$WINE" "$windows_cli" --version </dev/null 2>&1)" = "$version" ] || fail "varnex-cli.exe --version"

# Each case: the arguments, with @ for the case's folder.
cases=(
  "info @file0001.dat"
  "extract --summary @file0001.dat"
  "extract --records 40 --delimited --fields all @file0001.dat"
  "extract --records 25 @file0002.dat"
  "extract --single @single.txt --calling 2 --fields 1-18 @file0001.dat"
  "extract --single @single.txt --delimited --delimiter Tab @file0002.dat"
  "info @taxil0001.dat"
  "taxil @taxil0001.dat @report.txt"
  "taxil --columns all --summary @taxil0001.dat @report.txt"
)
# The lines of a run with the seconds it took as #, its folder as <dir>/ and / between names.
normal() {
  sed -E -e 's/in [0-9]+ Secs/in # Secs/' -e "s#$1#<dir>/#g" -e 's#\\#/#g'
}

compared=0
for index in "${!cases[@]}"; do
  read -r -a words <<<"${cases[$index]}"
  lin=$work/linux/$index
  win=$work/windows/$index
  mkdir -p "$lin" "$win"
  cp samples/*.dat "$lin/"
  cp samples/*.dat "$win/"
  ln -sfn "$win" "$WINEPREFIX/dosdevices/v:"

  status_linux=0
  "$linux_cli" "${words[@]//@/$lin/}" </dev/null >"$work/linux.out" 2>&1 || status_linux=$?
  status_windows=0
  "$WINE" "$windows_cli" "${words[@]//@/V:\\}" </dev/null >"$work/windows.out" 2>&1 ||
    status_windows=$?

  [ "$status_linux" -eq "$status_windows" ] ||
    fail "${cases[$index]}: exit $status_windows on Windows, $status_linux on Linux"
  if grep -q $'\r' "$work/windows.out"; then
    fail "${cases[$index]}: the lines of varnex-cli.exe end in CR LF"
  fi
  normal "$lin/" <"$work/linux.out" >"$work/linux.lines"
  normal 'V:\\' <"$work/windows.out" >"$work/windows.lines"
  diff "$work/linux.lines" "$work/windows.lines" || fail "${cases[$index]}: the lines differ"
  # The manifest names the input by its path: it is compared without them.
  diff -r -x varnex-manifest.json "$lin" "$win" || fail "${cases[$index]}: the files differ"
  for manifest in "$lin"/*_FDTIL/varnex-manifest.json; do
    [ -f "$manifest" ] || continue
    [ -f "$win/${manifest#"$lin/"}" ] || fail "${cases[$index]}: no manifest on Windows"
  done
  echo "ok   ${cases[$index]} (exit $status_linux, $(find "$lin" -type f | wc -l) files)"
  compared=$((compared + 1))
done
# The window: the zip's varnex.exe, opened with a sample as its argument and driven through its
# controls (tests/windows/window_driver.cpp), converts it into the folder at the root of the
# drive with the bytes varnex-cli.exe writes for the same choices.
driver=$(realpath build/windows/window-driver.exe)
gui=$work/window/gui
cli=$work/window/cli
mkdir -p "$gui" "$cli"
cp samples/file0001.dat "$gui/"
cp samples/file0001.dat "$cli/"
ln -sfn "$gui" "$WINEPREFIX/dosdevices/v:"
ln -sfn "$cli" "$WINEPREFIX/dosdevices/w:"
"$WINE" "$driver" convert "$(winepath_of "$unpacked/varnex.exe")" 'V:\file0001.dat' \
  </dev/null >"$work/window.out" 2>&1 || { cat "$work/window.out"; fail "varnex.exe did not convert the sample"; }
grep -q '^Data Extraction Completed: Successfully Done.   Total 500 ' "$work/window.out" ||
  { cat "$work/window.out"; fail "varnex.exe showed no summary"; }
grep -q '^Report Files Available in  V:\\3-5-05_FDTIL  Directory' "$work/window.out" ||
  { cat "$work/window.out"; fail "varnex.exe named another folder"; }
"$WINE" "$windows_cli" extract 'W:\file0001.dat' </dev/null >/dev/null 2>&1 ||
  fail "varnex-cli.exe extract W:\file0001.dat"
diff -r -x varnex-manifest.json "$gui/3-5-05_FDTIL" "$cli/3-5-05_FDTIL" ||
  fail "varnex.exe and varnex-cli.exe wrote different files"
echo "ok   varnex.exe converts file0001.dat into V:\3-5-05_FDTIL as varnex-cli.exe does"
echo "windows zip OK: $compared cases convert byte for byte as on Linux, and the window as varnex-cli.exe"
