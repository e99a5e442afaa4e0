#!/usr/bin/env bash
# Installs what the project needs, builds the application with what it loads at run time (its resources and the
# pictures and faces drawn into the build tree) and starts it. It builds in the suite's folder and settings
# (tools/build.sh), so a later tools/test.sh builds only the tests, benchmarks and tools on top.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" pelloc pelloc_images pelloc_device_kit_fonts
exec "${PELLOC_BUILD_DIR:-$root/build}/app/pelloc" "$@"
