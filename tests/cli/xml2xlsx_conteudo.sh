#!/usr/bin/env bash
# The XML import writes each document to the sheet as soon as it is read and then lets it go; the
# workbook stays what it was when every document was held until the end. Two copies of each sample
# NF-e (26 documents, rows over several blocks of 100) give, cell by cell (value, type, number
# format, bold, size, alignment, frozen pane, filter), the reference written by the import before
# that change: tests/fixtures/xml/conteudo/nfe-2x.txt.gz (see README.md there to write it again).
# Arguments: <bin-dir> <source-dir>
set -uo pipefail
bin=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$tmp/notas"
for copia in 1 2; do
    for arquivo in "$src"/tests/fixtures/xml/nfe/*.xml; do
        cp "$arquivo" "$tmp/notas/$copia-$(basename "$arquivo")"
    done
done
if ! "$bin/corvane-cli" xml2xlsx --tipo nfe --layout "$src/tests/fixtures/xml/conteudo/layout-nfe.json" \
    --saida "$tmp" "$tmp/notas" >"$tmp/saida" 2>"$tmp/erros"; then
    echo "FALHOU: xml2xlsx: $(cat "$tmp/erros")" >&2
    exit 1
fi
/usr/bin/python3 "$src/tests/cli/planilha_conteudo.py" "$(cat "$tmp/saida")" >"$tmp/conteudo.txt"
gzip -dc "$src/tests/fixtures/xml/conteudo/nfe-2x.txt.gz" >"$tmp/referencia.txt"
if ! cmp -s "$tmp/referencia.txt" "$tmp/conteudo.txt"; then
    echo "FALHOU: a planilha difere da referência (< referência, > agora):" >&2
    diff "$tmp/referencia.txt" "$tmp/conteudo.txt" | head -n 20 >&2
    exit 1
fi
echo "ok: $(grep -c . "$tmp/conteudo.txt") células iguais à referência"
