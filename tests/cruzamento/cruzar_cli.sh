#!/usr/bin/env bash
# corvane-cli cruzar on the fixture: the summary and the path on stdout, the workbook read by
# openpyxl equal to tests/fixtures/cruzamento/esperado.txt, and the exit codes of wrong usage (2)
# and of input that cannot be cross-checked (3, nothing written).
# Arguments: <bin-dir> <source-dir>
set -uo pipefail
bin=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhou=0
fixture="$src/tests/fixtures/cruzamento"

# Relative names, so the workbook's file column reads the same wherever the sources are.
if ! (cd "$fixture" && "$bin/corvane-cli" cruzar --sped efd_icms_ipi_012025.txt --xml xml --saida "$tmp" \
    --tolerancia 0,01 >"$tmp/saida" 2>"$tmp/erros"); then
    echo "FALHOU: cruzar: $(cat "$tmp/erros")" >&2
    exit 1
fi
planilha="$tmp/Cruzamento_11222333000181_012025.xlsx"
if [ "$(tail -n 1 "$tmp/saida")" != "$planilha" ]; then
    echo "FALHOU: a última linha não é a planilha gravada:" >&2
    cat "$tmp/saida" >&2
    falhou=1
fi
for esperado in "Documentos no SPED: 9" "Conferidos: 8; com divergências: 5 (24 campos)" \
    "Somente no XML: 1; somente no SPED: 1" "Problemas: 4"; do
    grep -qF "$esperado" "$tmp/saida" || { echo "FALHOU: resumo sem \"$esperado\"" >&2; falhou=1; }
done
/usr/bin/python3 "$src/tests/cruzamento/planilha_linhas.py" "$planilha" >"$tmp/linhas.txt"
if ! cmp -s "$fixture/esperado.txt" "$tmp/linhas.txt"; then
    echo "FALHOU: a planilha lida pelo openpyxl difere do esperado (< esperado, > lido):" >&2
    diff "$fixture/esperado.txt" "$tmp/linhas.txt" | head -n 20 >&2
    falhou=1
fi

# --quiet leaves only the path; a tolerance with a decimal point reads as with a comma.
(cd "$fixture" && "$bin/corvane-cli" cruzar -q --sped efd_icms_ipi_012025.txt --xml xml --saida "$tmp" \
    --tolerancia 0.01 >"$tmp/saida-q" 2>"$tmp/erros-q")
if [ "$(cat "$tmp/saida-q")" != "$planilha" ] || [ -s "$tmp/erros-q" ]; then
    echo "FALHOU: --quiet --tolerancia 0.01: $(cat "$tmp/saida-q" "$tmp/erros-q")" >&2
    falhou=1
fi

codigo() {
    shift
    mkdir -p "$tmp/vazia"
    (cd "$fixture" && "$bin/corvane-cli" cruzar --saida "$tmp/vazia" "$@" >/dev/null 2>"$tmp/erro")
    echo $?
}
while IFS='|' read -r nome esperado argumentos; do
    read -ra args <<<"$argumentos"
    obtido=$(codigo "$nome" "${args[@]}")
    if [ "$obtido" != "$esperado" ]; then
        echo "FALHOU: $nome: código $obtido, esperado $esperado ($(cat "$tmp/erro"))" >&2
        falhou=1
    fi
    if [ -n "$(ls -A "$tmp/vazia")" ]; then
        echo "FALHOU: $nome: gravou $(ls "$tmp/vazia")" >&2
        falhou=1
    fi
done <<'CASOS'
sem --xml|2|--sped efd_icms_ipi_012025.txt
tolerância ilegível|2|--sped efd_icms_ipi_012025.txt --xml xml --tolerancia um-centavo
pasta XML inexistente|3|--sped efd_icms_ipi_012025.txt --xml nao-existe
nenhum XML fiscal|3|--sped efd_icms_ipi_012025.txt --xml xml/leia-me.txt
EFD que não é EFD|3|--sped xml/leia-me.txt --xml xml
CASOS
[ $falhou -eq 0 ] && echo "ok: cruzar"
exit $falhou
