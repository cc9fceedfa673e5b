#!/usr/bin/env bash
# The build a distribution makes: the default generator (Unix Makefiles), no preset, a Release
# build, as Debian's tools run it. It must build and install whole, without a warning of the
# compiler (the presets build with -Werror; this build does not, so its log is read).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/distribution
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$build/CMakeCache.txt" ||
  { echo "the default generator is not Unix Makefiles here"; exit 1; }
cmake --build "$build" --parallel "$(nproc)" >"$work/build.log" 2>&1 ||
  { tail -n 60 "$work/build.log"; exit 1; }
if grep -n 'warning:' "$work/build.log"; then
  echo "the distribution build has warnings"
  exit 1
fi
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
for file in usr/bin/varnex usr/bin/varnex-cli usr/share/bash-completion/completions/varnex-cli \
  usr/share/doc/varnex/README.md usr/share/doc/varnex/formats.md; do
  [ -f "$work/stage/$file" ] || { echo "the install lacks /$file"; exit 1; }
done
"$work/stage/usr/bin/varnex-cli" --version >/dev/null
rm -rf "$build"
echo "distribution build OK"
