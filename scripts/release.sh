#!/usr/bin/env bash
# Packs a release archive from a build: the programs and the layout files of Data/ into Corvane.zip,
# with the act.txt that makes Brevantor move each of them into the installation's folder.
# Usage: bash scripts/release.sh [programs folder, default build/bin] [output folder, default build/release]
# The installation's own files stay out: its settings (Corvane.ini), its customer record and its log.
set -euo pipefail
cd "$(dirname "$0")/.."
origem=${1:-${CORVANE_BUILD_DIR:-build}/bin}
saida=${2:-${CORVANE_BUILD_DIR:-build}/release}

arquivos=()
for programa in Corvane Brevantor corvane-cli; do
  [ -x "$origem/$programa" ] && arquivos+=("$programa")
done
for dados in Data/Config.ini Data/Config2.ini; do
  [ -f "$origem/$dados" ] && arquivos+=("$dados")
done
if [ ! -x "$origem/Brevantor" ] || [ ! -f "$origem/Data/Config.ini" ]; then
  echo "Erro: $origem não tem os programas construídos (rode bash scripts/build.sh)." >&2
  exit 1
fi

mkdir -p "$saida"
/usr/bin/python3 - "$origem" "$saida/Corvane.zip" "${arquivos[@]}" <<'PYTHON'
import json, os, sys, zipfile

origem, destino, arquivos = sys.argv[1], sys.argv[2], sys.argv[3:]
acoes = {"Actions": [{"Action": "Move", "Active": True, "FileName": nome, "DestnationFolder": "#main"}
                     for nome in arquivos]}
temporario = destino + ".tmp"
with zipfile.ZipFile(temporario, "w", zipfile.ZIP_DEFLATED) as arquivo:
    for nome in arquivos:
        # write() keeps the Unix permission bits: the programs stay executable once unpacked.
        arquivo.write(os.path.join(origem, nome), nome)
    act = zipfile.ZipInfo("act.txt")
    act.external_attr = 0o100644 << 16
    act.compress_type = zipfile.ZIP_DEFLATED
    arquivo.writestr(act, json.dumps(acoes, indent=2, ensure_ascii=False) + "\n")
os.replace(temporario, destino)
PYTHON
echo "$saida/Corvane.zip"
