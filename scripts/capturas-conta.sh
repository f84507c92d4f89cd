#!/usr/bin/env bash
# Pictures of the account pages (sign-up, e-mail validation, login, password recovery) under a
# virtual display, into docs/. Build first (bash scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${CORVANE_BUILD_DIR:-build}
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x800x24" "$build_dir/tests/capturas-conta" docs
