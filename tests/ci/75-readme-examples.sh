#!/usr/bin/env bash
# Every varnex-cli example of the README's Linux sections, run as written, each in a fresh copy
# of the bundled samples as tapes/ (its subfolders too) and nothing else. An example must end
# with status 0 (3 where its input is meant to warn), and its pipes must end well too.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$(cd "${VARNEX_BUILD_DIR:-build/default}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
ln -s "$build/varnex-cli" "$work/bin/varnex-cli"

# The lines of the sh blocks that run varnex-cli, without their comments, up to the Windows
# section (whose examples are Windows' own).
examples=$(awk '/^## varnex-cli on Windows/ { exit } /^```sh$/ { inside = 1; next }
  /^```$/ { inside = 0 } inside && /^varnex-cli / { sub(/ +# .*$/, ""); print }' \
  "$root/README.md")
count=0
while IFS= read -r example; do
  [ -n "$example" ] || continue
  count=$((count + 1))
  rm -rf "$work/run"
  mkdir "$work/run"
  cp -R samples "$work/run/tapes"
  set +e
  (cd "$work/run" && PATH="$work/bin:$PATH" bash -o pipefail -c "$example" >"$work/out" 2>&1)
  status=$?
  set -e
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    echo "README example failed (exit $status): $example" >&2
    cat "$work/out" >&2
    exit 1
  fi
done <<<"$examples"
[ "$count" -gt 10 ] || { echo "only $count README examples found" >&2; exit 1; }
echo "README examples OK: $count run on the bundled samples"
