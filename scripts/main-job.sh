#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the built-in defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build_dir=${CORVANE_BUILD_DIR:-build}
cli="$build_dir/bin/corvane-cli"
"$cli" --help
