#!/usr/bin/env bash
# Installs what the project needs, builds it and starts the application.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh"
exec "$root/build/app/pelloc" "$@"
