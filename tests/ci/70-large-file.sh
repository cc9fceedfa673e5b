#!/usr/bin/env bash
# The detail-billing file above 2 GiB, written, walked to its end and removed again.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VARNEX_BUILD_DIR:-build/default}
VARNEX_LARGE_FILE_TESTS=1 "$build/large_file_test"
