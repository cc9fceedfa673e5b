#!/usr/bin/env bash
# Runs every fuzz target for 60 seconds under ASan and UBSan: no crash, leak, hang or report.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/fuzz 60
