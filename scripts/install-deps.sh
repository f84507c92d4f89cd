#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and benchmarks with.
# Idempotent: packages already present are left alone; runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev qt6-translations-l10n fonts-dejavu-core
  libxlsxwriter-dev libzip-dev libexpat1-dev libfreexl-dev zlib1g-dev libisal-dev
  libpugixml-dev nlohmann-json3-dev
  libcurl4-openssl-dev libssl-dev openssl libpcre2-dev
  libcpp-httplib-dev libsqlite3-dev libcli11-dev curl iproute2
  python3 python3-openpyxl libreoffice-calc-nogui locales
  gnumeric nodejs
  xvfb imagemagick
  clang libclang-rt-14-dev clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Some builds of nodejs carry npm themselves.
command -v npm >/dev/null || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

leitores="$(dirname "$0")/../tools/leitores"
if [ ! -f "$leitores/node_modules/.package-lock.json" ] ||
   [ "$leitores/package-lock.json" -nt "$leitores/node_modules/.package-lock.json" ]; then
  npm ci --prefix "$leitores" --no-audit --no-fund --loglevel=error
fi
