#!/usr/bin/env bash
# Screenshots of the desktop program's pages under a virtual display (Xvfb), into docs/.
# The window runs in a program folder of its own, with the built settings and layouts; the tool
# writes a sample customer record there, so the customer-data page shows what a user would see.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${CORVANE_BUILD_DIR:-build}
cmake --build "$build_dir" -j "$(nproc)" --target corvane-capturas corvane-layouts-selados >/dev/null

casa=$(mktemp -d)
trap 'rm -rf "$casa"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT
cp "$build_dir/bin/Corvane.ini" "$casa/"
cp -r "$build_dir/bin/Data" "$casa/"

mkdir -p docs
# A desktop screen, then a small laptop's (its pictures end in -1024x600).
for tamanho in 1280x800 1024x600; do
  # Xvfb picks a free display and tells its number.
  exec 3< <(exec Xvfb -displayfd 1 -screen 0 "${tamanho}x24" -nolisten tcp 2>/dev/null)
  xvfb=$!
  read -r tela <&3
  sufixo=""
  [ "$tamanho" = 1280x800 ] || sufixo="-$tamanho"
  CORVANE_HOME="$casa" DISPLAY=":$tela" QT_QPA_PLATFORM=xcb "$build_dir/gui/corvane-capturas" docs "$sufixo"
  kill "$xvfb" 2>/dev/null || true
  xvfb=""
done
