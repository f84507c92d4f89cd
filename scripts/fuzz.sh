#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) into build-fuzz/ and runs one of them:
#   bash scripts/fuzz.sh <alvo> [segundos]     alvo: sped_txt planilha xml texto_selado layout_json
# New cases go to a scratch corpus (build-fuzz/corpus/<alvo>); the saved seeds and reproducers are
# read, never rewritten. A finding is written as build-fuzz/crash-* (or leak-, timeout-, oom-).
set -euo pipefail
cd "$(dirname "$0")/.."
alvo=${1:?uso: bash scripts/fuzz.sh <alvo> [segundos]}
segundos=${2:-600}
bash scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_FUZZ=ON \
  -DCORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "fuzz_$alvo"
declare -A casos=([sped_txt]=txt [planilha]=planilhas [xml]=xml [texto_selado]=selados)
sementes=(fuzz/corpus/"$alvo")
[ -n "${casos[$alvo]:-}" ] && sementes+=(tests/security/fixtures/"${casos[$alvo]}")
mkdir -p build-fuzz/corpus/"$alvo"
cd build-fuzz
exec nice -n 19 ./fuzz/fuzz_"$alvo" -max_total_time="$segundos" -timeout=30 -rss_limit_mb=2560 -max_len=65536 \
  -print_final_stats=1 corpus/"$alvo" "${sementes[@]/#/../}"
