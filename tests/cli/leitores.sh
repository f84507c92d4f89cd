#!/usr/bin/env bash
# Workbooks every reader opens. Each sample SPED file (samples/sped) and each kind of sample XML
# documents (tests/fixtures/xml) is converted, and every workbook is read by independent readers:
# openpyxl, exceljs (its full reader; installed into tools/leitores by scripts/install-deps.sh),
# Gnumeric's ssconvert and LibreOffice headless (both re-save what they read as .xlsx, then listed by
# openpyxl; LibreOffice converts all workbooks in one call). Every cell is compared by reference,
# type and value with `corvane-cli planilha`, and LibreOffice must keep the autofilter of every sheet
# that has one. A reader that is missing fails the test: it is never skipped.
# Arguments: <bin-dir> <source-dir>
set -uo pipefail
bin=$1
fonte=$2
cli="$bin/corvane-cli"
ajuda="/usr/bin/python3 $fonte/tests/cli/leitores_comparar.py"
exceljs="$fonte/tools/leitores"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0

falhar() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }

faltando=()
command -v ssconvert >/dev/null || faltando+=("ssconvert (pacote gnumeric)")
command -v soffice >/dev/null || faltando+=("soffice (pacote libreoffice-calc-nogui)")
command -v node >/dev/null || faltando+=("node (pacote nodejs)")
[ -f "$exceljs/node_modules/exceljs/package.json" ] || faltando+=("exceljs (npm, em tools/leitores)")
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || faltando+=("openpyxl (pacote python3-openpyxl)")
if [ ${#faltando[@]} -gt 0 ]; then
  printf 'FALHOU: leitor ausente: %s; rode scripts/install-deps.sh\n' "${faltando[@]}" >&2
  exit 1
fi

# The workbooks, each under a name of its own in pastas/.
mkdir -p "$tmp/pastas" "$tmp/conv"
declare -A tipos=([efd-icms-ipi]=efd-icms [efd-contribuicoes]=efd-contrib [ecf]=ecf [ecd]=ecd)
for arquivo in "$fonte"/samples/sped/*/*; do
  nome=$(basename "$arquivo")
  trabalho="$tmp/conv/${nome%.*}"
  mkdir -p "$trabalho"
  cp "$arquivo" "$trabalho/"
  if ! "$cli" txt2xlsx --tipo "${tipos[$(basename "$(dirname "$arquivo")")]}" --nao "$trabalho/$nome" \
      >"$trabalho/saida" 2>"$trabalho/erros"; then
    # The broken samples may end with an error of their own (their test checks it).
    [[ "$nome" == *_INVALID* || "$nome" == *_TRUNCATED* ]] || falhar "txt2xlsx $nome: $(tail -n 2 "$trabalho/erros")"
    continue
  fi
  cp "$(tail -n 1 "$trabalho/saida")" "$tmp/pastas/${nome%.*}.xlsx"
done
for tipo in nfe cte nfse; do
  mkdir -p "$tmp/conv/$tipo"
  cp "$fonte/tests/fixtures/xml/$tipo/"*.xml "$tmp/conv/$tipo/"
  if ! "$cli" xml2xlsx --tipo "$tipo" --saida "$tmp/conv" "$tmp/conv/$tipo" >"$tmp/conv/$tipo.out" 2>"$tmp/conv/$tipo.err"; then
    falhar "xml2xlsx --tipo $tipo: $(cat "$tmp/conv/$tipo.err")"
    continue
  fi
  cp "$(cat "$tmp/conv/$tipo.out")" "$tmp/pastas/xml-$tipo.xlsx"
done
pastas=("$tmp"/pastas/*.xlsx)
[ -f "${pastas[0]}" ] || { echo "FALHOU: nenhuma planilha gerada" >&2; exit 1; }

# LibreOffice re-saves them all in one run; Gnumeric one by one.
mkdir -p "$tmp/libreoffice" "$tmp/gnumeric"
soffice --headless "-env:UserInstallation=file://$tmp/perfil-lo" --convert-to xlsx --outdir "$tmp/libreoffice" \
  "${pastas[@]}" >"$tmp/libreoffice.log" 2>&1 || falhar "LibreOffice: $(tail -n 3 "$tmp/libreoffice.log")"

for pasta in "${pastas[@]}"; do
  base=$(basename "$pasta" .xlsx)
  lista="$tmp/$base"
  "$cli" planilha "$pasta" >"$lista.corvane" 2>"$lista.erro" || { falhar "$base: corvane-cli planilha: $(cat "$lista.erro")"; continue; }
  [ -s "$lista.corvane" ] || falhar "$base: nenhuma célula"

  $ajuda listar "$pasta" >"$lista.openpyxl" || falhar "$base: openpyxl não leu a planilha"
  $ajuda comparar "$lista.corvane" "$lista.openpyxl" openpyxl || falhar "$base: openpyxl"

  node "$exceljs/listar.js" completo "$pasta" >"$lista.exceljs" 2>"$lista.erro" || falhar "$base: exceljs: $(head -c 500 "$lista.erro")"
  $ajuda comparar "$lista.corvane" "$lista.exceljs" exceljs || falhar "$base: exceljs"

  ssconvert -T Gnumeric_Excel:xlsx2 "$pasta" "$tmp/gnumeric/$base.xlsx" >"$lista.erro" 2>&1 ||
    falhar "$base: ssconvert: $(head -c 500 "$lista.erro")"
  $ajuda listar "$tmp/gnumeric/$base.xlsx" >"$lista.gnumeric" || falhar "$base: a planilha do Gnumeric não abriu"
  $ajuda comparar "$lista.corvane" "$lista.gnumeric" gnumeric || falhar "$base: gnumeric"

  $ajuda listar "$tmp/libreoffice/$base.xlsx" >"$lista.libreoffice" || falhar "$base: a planilha do LibreOffice não abriu"
  $ajuda comparar "$lista.corvane" "$lista.libreoffice" libreoffice || falhar "$base: libreoffice"
  $ajuda filtros "$pasta" >"$lista.filtros"
  [ -s "$lista.filtros" ] || falhar "$base: nenhuma planilha com autofiltro"
  $ajuda filtros "$tmp/libreoffice/$base.xlsx" >"$lista.filtros-lo"
  diff "$lista.filtros" "$lista.filtros-lo" >/dev/null ||
    falhar "$base: o LibreOffice perdeu o autofiltro de: $(comm -23 <(sort "$lista.filtros") <(sort "$lista.filtros-lo") | tr '\n' ' ')"
done

echo "${#pastas[@]} planilhas lidas por openpyxl, exceljs, gnumeric e libreoffice; $falhas falhas"
[ "$falhas" -eq 0 ]
