#!/usr/bin/env bash
# Every sample SPED file and every synthetic fixture, to a workbook and back: the text written must be
# byte for byte what the earlier engine wrote (kept in tests/fixtures/sped-volta where it is not the
# input itself), and a file it refused is refused with the same message. With --gerar, writes those
# references instead.
set -euo pipefail
bin=$1
src=$2
cli=$bin/corvane-cli
layout=$src/layouts/sped-layouts.json
referencias=$src/tests/fixtures/sped-volta
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

falha() { echo "FALHA: $*" >&2; exit 1; }

tipo() {
    case "$1" in
    */ecd/* | */ECD.txt) echo ecd ;;
    */ecf/* | */ECF.txt) echo ecf ;;
    */efd-contribuicoes/* | */EFD_CONTRIB.txt) echo efd-contrib ;;
    *) echo efd-icms ;;
    esac
}

conferidos=0
for texto in "$src"/samples/sped/*/* "$src"/tests/fixtures/sped-sintetico/*.txt; do
    nome=$(basename "$texto")
    t=$(tipo "$texto")
    pasta=$tmp/$nome
    mkdir -p "$pasta/planilha" "$pasta/volta"
    "$cli" txt2xlsx --tipo "$t" --layout "$layout" --saida "$pasta/planilha" -q "$texto" >/dev/null 2>"$pasta/ida.err" ||
        falha "txt2xlsx $nome: $(cat "$pasta/ida.err")"
    planilha=$(ls "$pasta"/planilha/*.xlsx)
    status=0
    "$cli" xlsx2txt --tipo "$t" --layout "$layout" --saida "$pasta/volta" -q "$planilha" >/dev/null \
        2>"$pasta/volta.err" || status=$?
    gerados=$(find "$pasta/volta" -type f | sort)
    if [ "${3:-}" = "--gerar" ]; then
        if [ "$status" -ne 0 ]; then
            cp "$pasta/volta.err" "$referencias/$nome.erro"
        elif ! cmp -s "$gerados" "$texto"; then
            cp "$gerados" "$referencias/$nome"
        fi
        continue
    fi
    if [ -f "$referencias/$nome.erro" ]; then
        [ "$status" -ne 0 ] || falha "$nome: convertido, mas o motor anterior recusava: $(cat "$referencias/$nome.erro")"
        [ -z "$gerados" ] || falha "$nome: recusado, mas deixou $gerados"
        cmp -s "$pasta/volta.err" "$referencias/$nome.erro" ||
            falha "$nome: mensagem difere: $(cat "$pasta/volta.err") (esperada: $(cat "$referencias/$nome.erro"))"
    else
        [ "$status" -eq 0 ] || falha "xlsx2txt $nome: $(cat "$pasta/volta.err")"
        [ "$(echo "$gerados" | wc -l)" -eq 1 ] || falha "$nome: gerou $gerados"
        referencia=$referencias/$nome
        [ -f "$referencia" ] || referencia=$texto
        cmp "$gerados" "$referencia" || falha "$nome: o texto difere do escrito pelo motor anterior"
    fi
    conferidos=$((conferidos + 1))
done
[ "${3:-}" = "--gerar" ] || [ "$conferidos" -ge 10 ] || falha "só $conferidos arquivos conferidos"
