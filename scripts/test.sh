#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The code keeps to .clang-format: a file that drifts fails the test command before anything builds.
git ls-files -z '*.h' '*.cpp' '*.hpp' '*.cc' | xargs -0 clang-format --dry-run --Werror --style=file
bash scripts/build.sh
build_dir=${CORVANE_BUILD_DIR:-build}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
