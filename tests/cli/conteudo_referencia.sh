#!/usr/bin/env bash
# The conversion engine may change how it works, never what it writes: every sample SPED file and
# the synthetic file of each kind (and two files in one workbook) give, cell for cell (value, type,
# number format, font, alignment, frozen pane, filter, as openpyxl reads them), the workbook the
# engine wrote before it streamed, and that workbook gives back the same text files. The fingerprints
# of those are in tests/fixtures/referencia-conteudo.txt.
# Arguments: <bin-dir> <source-dir> [--gerar]   (--gerar prints the fingerprints instead)
set -uo pipefail
bin=$1
src=$2
gerar=${3:-}
cli=$bin/corvane-cli
layout=$src/layouts/sped-layouts.json
referencia=$src/tests/fixtures/referencia-conteudo.txt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

declare -A tipos=([efd-icms-ipi]=efd-icms [efd-contribuicoes]=efd-contrib [ecf]=ecf [ecd]=ecd
                  [EFD_ICMS]=efd-icms [EFD_CONTRIB]=efd-contrib [ECF]=ecf [ECD]=ecd)

# Prints "<name> planilha <hash>" and one "<name> texto <hash>" per text file written back.
impressoes() {
    local nome=$1 tipo=$2
    shift 2
    local pasta="$tmp/$nome"
    mkdir -p "$pasta/volta"
    cp "$@" "$pasta/"
    local copias=()
    for arquivo in "$@"; do copias+=("$pasta/$(basename "$arquivo")"); done
    if ! "$cli" txt2xlsx --tipo "$tipo" --layout "$layout" --nao "${copias[@]}" >/dev/null 2>"$pasta.erros"; then
        echo "$nome planilha ERRO"
        return
    fi
    local planilha
    planilha=$(ls "$pasta"/*.xlsx)
    echo "$nome planilha $(/usr/bin/python3 "$src/tests/cli/planilha_conteudo.py" "$planilha" | sha256sum | cut -c1-64)"
    if ! "$cli" xlsx2txt --tipo "$tipo" --layout "$layout" --nao --saida "$pasta/volta" "$planilha" \
        >/dev/null 2>"$pasta.volta.erros"; then
        echo "$nome texto ERRO"
        return
    fi
    for texto in "$pasta"/volta/*; do sha256sum <"$texto" | cut -c1-64; done | sort | sed "s/^/$nome texto /"
}

todas() {
    for arquivo in "$src"/samples/sped/*/* "$src"/tests/fixtures/sped-sintetico/*.txt; do
        local nome chave
        nome=$(basename "$arquivo")
        chave=$(basename "$(dirname "$arquivo")")
        [ "$chave" = sped-sintetico ] && chave=${nome%.txt}
        local tipo=${tipos[$chave]:-}
        [ -n "$tipo" ] || continue
        impressoes "$chave-$nome" "$tipo" "$arquivo"
    done
    impressoes dois-arquivos efd-icms "$src/samples/sped/efd-icms-ipi/eficaz__EFD_ICMS_IPI_2020_signed.txt" \
        "$src/tests/fixtures/sped-sintetico/EFD_ICMS.txt"
}

if [ "$gerar" = --gerar ]; then
    todas
    exit 0
fi
todas >"$tmp/atual.txt"
if ! diff "$referencia" "$tmp/atual.txt" >&2; then
    echo "FALHOU: o conteúdo escrito mudou (linhas < referência, > agora)" >&2
    exit 1
fi
echo "OK: $(wc -l <"$tmp/atual.txt") impressões iguais"
