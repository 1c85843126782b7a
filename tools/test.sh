#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test in a private desktop session.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
bash "$top/tools/build.sh"
cd "${BUILD_DIR:-$top/build}"
bash "$top/tools/session.sh" ctest --output-on-failure -j2 --timeout 600
