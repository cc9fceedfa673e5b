#!/usr/bin/env bash
# Every test that the Windows build leaves out or that skipped under Wine is listed, with its
# reason, in tests/windows/README.md (tests/windows/skips_listed.py says how names are matched).
# Needs the Linux build and the Windows suite's run of tests/windows/run-suite.
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 tests/windows/skips_listed.py tests/windows/README.md "${VARNEX_BUILD_DIR:-build/default}" \
  build/windows build/windows/windows-tests.xml
