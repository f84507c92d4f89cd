#!/usr/bin/env bash
# The workbook writer changes how cells are written, never what a workbook holds: every sample SPED
# file and a synthetic file of each kind, converted with the cells written by our writer and by
# libxlsxwriter (setting EscritaPlanilha), give the same cells as openpyxl reads them (value, type,
# number format, font, alignment), frozen panes and filters.
# Arguments: <bin-dir> <source-dir>
set -uo pipefail
bin=$1
src=$2
cli=$bin/corvane-cli
layout=$src/layouts/sped-layouts.json
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0

falhar() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }

declare -A tipos=([efd-icms-ipi]=efd-icms [efd-contribuicoes]=efd-contrib [ecf]=ecf [ecd]=ecd
                  [EFD_ICMS]=efd-icms [EFD_CONTRIB]=efd-contrib [ECF]=ecf [ECD]=ecd)

# Converts $1 (kind $2) with the writer $3 and prints what the workbook holds.
conteudo() {
    local pasta="$tmp/$3/$(basename "$1")"
    mkdir -p "$pasta"
    cp "$1" "$pasta/"
    CORVANE_ESCRITAPLANILHA=$3 "$cli" txt2xlsx --tipo "$2" --layout "$layout" --nao "$pasta/$(basename "$1")" \
        >/dev/null 2>"$pasta.erros" || { echo "sem planilha ($3): $(tail -n 1 "$pasta.erros")" >&2; return; }
    /usr/bin/python3 "$src/tests/cli/planilha_conteudo.py" "$(ls "$pasta"/*.xlsx)"
}

comparados=0
for arquivo in "$src"/samples/sped/*/* "$src"/tests/fixtures/sped-sintetico/*.txt; do
    nome=$(basename "$arquivo")
    chave=$(basename "$(dirname "$arquivo")")
    [ "$chave" = sped-sintetico ] && chave=${nome%.txt}
    tipo=${tipos[$chave]:-}
    [ -n "$tipo" ] || continue
    conteudo "$arquivo" "$tipo" libxlsxwriter >"$tmp/referencia.txt"
    conteudo "$arquivo" "$tipo" propria >"$tmp/propria.txt"
    grep -q "^# " "$tmp/referencia.txt" || falhar "$nome: sem planilha"
    if ! cmp -s "$tmp/referencia.txt" "$tmp/propria.txt"; then
        falhar "$nome: conteúdo difere do escrito pela libxlsxwriter"
        diff "$tmp/referencia.txt" "$tmp/propria.txt" | head -n 10 >&2
    fi
    comparados=$((comparados + 1))
done
[ "$comparados" -ge 12 ] || falhar "só $comparados arquivos comparados"
[ "$falhas" -eq 0 ] || exit 1
echo "OK: $comparados arquivos"
