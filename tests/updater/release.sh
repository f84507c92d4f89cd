#!/usr/bin/env bash
# End to end: the release archive made from the build by scripts/release.sh, served by the stand-in
# service over HTTPS, is installed by the real Brevantor over an older installation, which it
# replaces file by file before starting the main program again. Usage: release.sh <programs folder> <source folder>
set -euo pipefail
bin=$1
fonte=$2
trabalho=$(mktemp -d)
limpar() {
  rm -rf "$trabalho"
}
trap limpar EXIT

bash "$fonte/scripts/release.sh" "$bin" "$trabalho/releases" >/dev/null
/usr/bin/python3 - "$trabalho/releases/Corvane.zip" <<'PYTHON'
import json, sys, zipfile
arquivo = zipfile.ZipFile(sys.argv[1])
nomes = set(arquivo.namelist())
acoes = json.loads(arquivo.read("act.txt"))["Actions"]
assert {"Brevantor", "corvane-cli", "Data/Config.ini", "Data/Config2.ini", "act.txt"} <= nomes, nomes
assert {a["FileName"] for a in acoes} == nomes - {"act.txt"}, acoes
assert all(a["Action"] == "Move" and a["Active"] and a["DestnationFolder"] == "#main" for a in acoes), acoes
assert "Corvane.ini" not in nomes and "Data/Data.ini" not in nomes
PYTHON

# The stand-in of the vendor's service serves the release from its releases/ folder over HTTPS.
source "$fonte/tests/support/servico-teste.sh"
servico_iniciar "$bin"
trap 'servico_parar; limpar' EXIT
cp "$trabalho/releases/Corvane.zip" "$SERVICO_PASTA/releases/Corvane.zip"
link="$SERVICO_HOST/releases/Corvane.zip"

# The older installation: every program and layout file different from the release, plus the
# installation's own files, which the release must leave alone.
instalacao="$trabalho/instalacao"
mkdir -p "$instalacao/Data" "$trabalho/tmp"
for arquivo in corvane-cli Data/Config.ini Data/Config2.ini; do echo "versão antiga" > "$instalacao/$arquivo"; done
cp "$bin/Brevantor" "$instalacao/Brevantor"
printf '[Corvane]\nArquivoCA=%s\n' "$SERVICO_CA" > "$instalacao/Corvane.ini"
echo "cliente" > "$instalacao/Data/Data.ini"
if [ -x "$bin/Corvane" ]; then
  echo "versão antiga" > "$instalacao/Corvane"
else
  # No main program in this build: a stand-in that says it was started.
  printf '#!/bin/sh\ntouch "%s/iniciado"\n' "$trabalho" > "$instalacao/Corvane"
  chmod +x "$instalacao/Corvane"
fi

QT_QPA_PLATFORM=offscreen TMPDIR="$trabalho/tmp" timeout 120 "$instalacao/Brevantor" "$link"

for arquivo in Brevantor corvane-cli Data/Config.ini Data/Config2.ini; do
  cmp "$bin/$arquivo" "$instalacao/$arquivo"
done
[ -x "$instalacao/Brevantor" ] && [ -x "$instalacao/corvane-cli" ]
[ "$(cat "$instalacao/Data/Data.ini")" = "cliente" ]
grep -q "ArquivoCA" "$instalacao/Corvane.ini"
[ -z "$(find "$instalacao" -name '*.old')" ]
[ -z "$(find "$trabalho/tmp/Corvane" -maxdepth 1 -type f)" ]

# The main program is started again.
if [ -x "$bin/Corvane" ]; then
  cmp "$bin/Corvane" "$instalacao/Corvane"
  iniciado=""
  for _ in $(seq 100); do
    for processo in /proc/[0-9]*; do
      if [ "$(readlink "$processo/exe" 2>/dev/null)" = "$instalacao/Corvane" ]; then
        iniciado=${processo#/proc/}
      fi
    done
    [ -n "$iniciado" ] && break
    sleep 0.1
  done
  [ -n "$iniciado" ]
  kill "$iniciado"
else
  for _ in $(seq 100); do [ -f "$trabalho/iniciado" ] && break; sleep 0.1; done
  [ -f "$trabalho/iniciado" ]
fi
echo "Release instalada por Brevantor a partir de $link"
