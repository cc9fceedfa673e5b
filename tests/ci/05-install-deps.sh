#!/usr/bin/env bash
# scripts/install-deps with a package missing, against stand-ins for dpkg-query and apt-get that
# note how they are called: both apt-get calls (update and install) wait for another package
# manager that holds the lock, up to ten minutes, instead of failing at once; with nothing
# missing, apt-get is not called at all. And every script of scripts/ that a file of the project
# names (in a comment, a message, the README) is there.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
# Every package is installed but cmake.
[ "${*: -1}" = cmake ] && exit 1
printf 'install ok installed'
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$APT_LOG"
STUB
cat >"$work/bin/id" <<'STUB'
#!/usr/bin/env bash
echo 0
STUB
chmod +x "$work/bin/"*

APT_LOG=$work/apt.log PATH="$work/bin:$PATH" scripts/install-deps >"$work/out" 2>&1 ||
  { cat "$work/out"; fail "install-deps failed"; }
grep -qx -- '-o DPkg::Lock::Timeout=600 update -qq' "$work/apt.log" ||
  fail "apt-get update does not wait for the lock: $(cat "$work/apt.log")"
grep -qx -- '-o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends cmake' \
  "$work/apt.log" || fail "apt-get install does not wait for the lock: $(cat "$work/apt.log")"
[ "$(wc -l <"$work/apt.log")" -eq 2 ] || fail "apt-get called otherwise: $(cat "$work/apt.log")"

# Nothing missing: apt-get is never called.
sed -i 's/^\[ .*$/true/' "$work/bin/dpkg-query"
: >"$work/apt.log"
APT_LOG=$work/apt.log PATH="$work/bin:$PATH" scripts/install-deps
[ ! -s "$work/apt.log" ] || fail "apt-get called with nothing missing: $(cat "$work/apt.log")"

git grep -I -ohE '(^|[^A-Za-z0-9_./-])scripts/[A-Za-z0-9_.-]*[A-Za-z0-9_]' | sed -E 's/^[^s]*//' |
  sort -u | while read -r named; do
  [ -f "$named" ] || fail "$named is named, but there is no such script"
done
echo "install-deps OK"
