#!/usr/bin/env bash
# corvane-cli xlsx2txt on workbooks made by other programs: written from scratch by openpyxl (shared
# strings, dates as serial numbers with a date style, numbers typed in), then opened and saved again
# by LibreOffice as .xlsx and as .xls. Each gives the same SPED text. Plus the command's failures.
set -euo pipefail
bin=$1
src=$2
cli=$bin/corvane-cli
fixturas=$src/tests/sped/fixtures/xlsx
layout=$fixturas/layout-mini.json
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

falha() { echo "FALHA: $*" >&2; exit 1; }

# Converts $1 into the folder $2 and checks the one file written against the expected text.
converter() {
    mkdir -p "$2"
    "$cli" xlsx2txt --tipo efd-icms --layout "$layout" --saida "$2" "$1" >"$2.lista" 2>"$2.erros" ||
        falha "xlsx2txt $1: $(cat "$2.erros")"
    [ "$(wc -l <"$2.lista")" -eq 1 ] || falha "xlsx2txt $1 listou: $(cat "$2.lista")"
    local arquivo
    arquivo=$(cat "$2.lista")
    [[ $(basename "$arquivo") =~ ^11222333000181-123456-20240101-20240131-0-[0-9A-F]{32}\.txt$ ]] ||
        falha "nome inesperado: $arquivo"
    [ "$(dirname "$arquivo")" = "$2" ] || falha "gravado fora da pasta de saída: $arquivo"
    cmp "$arquivo" "$fixturas/esperado-mini.txt" || falha "texto de $1 difere do esperado"
    # Without a terminal, progress is a line at most every few seconds: here the first one only.
    grep -q "Iniciando a Importação..." "$2.erros" || falha "sem progresso em stderr"
    ! grep -q "Importando planilha" "$2.erros" || falha "progresso linha a linha: $(cat "$2.erros")"
    # The workbook's totals (999,00) differ from the sums of the children: reported, old → new.
    grep -qF "registro C100, campo VL_ICMS, arquivo 11222333000181|01012024: 999,00 → 45,00" "$2.erros" ||
        falha "total recalculado sem aviso: $(cat "$2.erros")"
}

mkdir -p "$tmp/openpyxl"
/usr/bin/python3 "$fixturas/planilha_openpyxl.py" "$tmp/openpyxl/planilha.xlsx"
converter "$tmp/openpyxl/planilha.xlsx" "$tmp/saida-openpyxl"

# Without --saida the text goes beside the workbook.
"$cli" xlsx2txt --tipo efd-icms --layout "$layout" "$tmp/openpyxl/planilha.xlsx" >"$tmp/lista" 2>/dev/null
[ "$(dirname "$(cat "$tmp/lista")")" = "$tmp/openpyxl" ] || falha "sem --saida: $(cat "$tmp/lista")"

# Opened and saved again by LibreOffice, as a user would.
perfil="file://$tmp/perfil-lo"
soffice --headless "-env:UserInstallation=$perfil" --convert-to xlsx --outdir "$tmp/lo" \
    "$tmp/openpyxl/planilha.xlsx" >/dev/null 2>&1
soffice --headless "-env:UserInstallation=$perfil" --convert-to xls --outdir "$tmp/lo" \
    "$tmp/openpyxl/planilha.xlsx" >/dev/null 2>&1
converter "$tmp/lo/planilha.xlsx" "$tmp/saida-lo-xlsx"
converter "$tmp/lo/planilha.xls" "$tmp/saida-lo-xls"

# Failures: exit 1, a message naming what is wrong, no text file left behind.
erro() {
    local esperado=$1
    shift
    mkdir -p "$tmp/erro"
    if "$cli" xlsx2txt "$@" >"$tmp/erro.out" 2>"$tmp/erro.err"; then
        falha "xlsx2txt $* deveria falhar"
    fi
    grep -qF "$esperado" "$tmp/erro.err" || falha "mensagem sem \"$esperado\": $(cat "$tmp/erro.err")"
    [ -z "$(ls -A "$tmp/erro")" ] || falha "arquivo deixado por xlsx2txt $*: $(ls -A "$tmp/erro")"
}
erro "Arquivo não encontrado" --tipo efd-icms --layout "$layout" --saida "$tmp/erro" "$tmp/nao-existe.xlsx"
erro "não contém o layout ECD" --tipo ecd --layout "$layout" --saida "$tmp/erro" "$tmp/openpyxl/planilha.xlsx"
erro "indique outra pasta com --saida" --tipo efd-icms --layout "$layout" --saida "$tmp/nao-existe" \
    "$tmp/openpyxl/planilha.xlsx"

# A record type the layout does not know, on row 3 of sheet C170.
/usr/bin/python3 - "$tmp/openpyxl/planilha.xlsx" "$tmp/estragada.xlsx" <<'PY'
import sys, openpyxl
livro = openpyxl.load_workbook(sys.argv[1])
livro["C170"]["E3"] = "C1X0"
livro.save(sys.argv[2])
PY
erro "Planilha: C170, Linha: 3, Coluna: E" --tipo efd-icms --layout "$layout" --saida "$tmp/erro" "$tmp/estragada.xlsx"
grep -qF 'Registro "C1X0" não encontrado no layout EFD_ICMS.' "$tmp/erro.err" || falha "$(cat "$tmp/erro.err")"
echo OK
