#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the built-in defaults: the default
# SPED layout is sealed and opened back with the command line, and its record types are listed;
# then every sample SPED file of samples/sped is converted into a workbook.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build_dir=${CORVANE_BUILD_DIR:-build}
cli="$build_dir/bin/corvane-cli"
layout=layouts/sped-layouts.json
saida=$(mktemp -d)
trap 'rm -rf "$saida"' EXIT

"$cli" layout selar "$layout" -o "$saida/Config.ini"
"$cli" layout abrir "$saida/Config.ini" -o "$saida/aberto.json"
cmp "$layout" "$saida/aberto.json"
echo "O layout criptografado abriu de volta idêntico a $layout."
for tipo in efd-icms efd-contrib ecf ecd; do
  echo "$tipo: $("$cli" layout listar "$saida/Config.ini" --tipo "$tipo" | wc -l) registros"
done
echo "Primeiros registros de EFD ICMS-IPI no layout instalado ($build_dir/bin/Data/Config.ini):"
"$cli" layout listar "$build_dir/bin/Data/Config.ini" --tipo efd-icms | sed -n '1,10p'

# The sample SPED files of samples/sped, each converted into a workbook with its kind's default
# layout (Data/Config.ini). They are copied first: a workbook is written beside its input file.
amostras="$build_dir/amostras-sped"
rm -rf "$amostras"
declare -A tipos=([efd-icms-ipi]=efd-icms [efd-contribuicoes]=efd-contrib [ecf]=ecf [ecd]=ecd)
convertidas=()
for arquivo in samples/sped/*/*; do
  pasta=$(basename "$(dirname "$arquivo")")
  destino="$amostras/$pasta/$(basename "${arquivo%.*}")"
  mkdir -p "$destino"
  cp "$arquivo" "$destino/"
  echo "Convertendo $arquivo (${tipos[$pasta]})..."
  if planilha=$("$cli" txt2xlsx --tipo "${tipos[$pasta]}" --nao "$destino/$(basename "$arquivo")" 2>"$destino/erros.txt"); then
    convertidas+=("$planilha")
  else
    echo "  não convertido: $(grep '^Erro' "$destino/erros.txt")"
  fi
done
echo "Planilhas geradas a partir das amostras SPED (em $amostras):"
printf '  %s\n' "${convertidas[@]}"

# The way back: each workbook just made becomes SPED text again, with the block counts and the
# totals block regenerated, in a folder "volta" beside it.
declare -A tipoPlanilha=([EFD_ICMS]=efd-icms [EFD_CONTRIB]=efd-contrib [ECF]=ecf [ECD]=ecd)
echo "Arquivos SPED gerados de volta a partir das planilhas:"
for planilha in "${convertidas[@]}"; do
  nome=$(basename "$planilha")
  volta="$(dirname "$planilha")/volta"
  mkdir -p "$volta"
  if textos=$("$cli" xlsx2txt --tipo "${tipoPlanilha[${nome%_*}]}" --saida "$volta" "$planilha" 2>"$volta/erros.txt"); then
    printf '  %s\n' $textos
  else
    echo "  $nome não convertida de volta: $(grep -A2 '^Erro' "$volta/erros.txt" | tr '\r\n' '  ')"
  fi
done
