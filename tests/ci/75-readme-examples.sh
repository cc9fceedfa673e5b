#!/usr/bin/env bash
# Every varnex-cli example of the README, run as written on the bundled samples: tapes/ holds
# them, site-a/ and site-b/ a copy of the first detail-billing file each. An example must end
# with status 0 (3 where its input is meant to warn), and its pipes must end well too.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$(cd "${VARNEX_BUILD_DIR:-build/default}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tapes" "$work/site-a" "$work/site-b"
ln -s "$build/varnex-cli" "$work/bin/varnex-cli"
cp samples/* "$work/tapes/"
cp samples/file0001.dat "$work/site-a/"
cp samples/file0001.dat "$work/site-b/"

# The lines of the sh blocks that run varnex-cli, without their comments.
examples=$(awk '/^```sh$/ { inside = 1; next } /^```$/ { inside = 0 } inside && /^varnex-cli / {
  sub(/ +# .*$/, ""); print }' "$root/README.md")
count=0
while IFS= read -r example; do
  [ -n "$example" ] || continue
  count=$((count + 1))
  # Each example on the samples as they are: the outputs of the one before are removed.
  (cd "$work" && rm -rf tapes/*_FDTIL site-*/*_FDTIL billing reports ./*.txt ./*.csv ./*.jsonl)
  set +e
  (cd "$work" && PATH="$work/bin:$PATH" bash -o pipefail -c "$example" > "$work/out" 2>&1)
  status=$?
  set -e
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    echo "README example failed (exit $status): $example" >&2
    cat "$work/out" >&2
    exit 1
  fi
done <<< "$examples"
[ "$count" -gt 10 ] || { echo "only $count README examples found" >&2; exit 1; }
echo "README examples OK: $count run on the bundled samples"
