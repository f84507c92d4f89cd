#!/usr/bin/env bash
# A SPED file and a workbook that carry paths in their identification fields (CNPJ, IE, dates,
# final code: absolute, "..", "\"): every file the CLI writes lies inside --saida, named from the
# values made safe, or the value is refused with a clear message. Nothing appears anywhere else.
# Arguments: <bin-dir> <source-dir>
set -uo pipefail
bin="$1"
cli="$bin/corvane-cli"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0
falhar() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }

# The traversal target "$tmp/fora", by an absolute path and by ".." from each output folder.
mkdir -p "$tmp/fora" "$tmp/entrada" "$tmp/saida-txt" "$tmp/saida-xlsx" "$tmp/saida-recusa"
absoluto="$tmp/fora/absoluto"
relativo="../fora/relativo"
janelas='..\..\fora\janelas'
{
  printf '|0000|020|%s|01012026|31012026|EMPRESA|%s||GO|%s|9999999|||A|1|\r\n' "$janelas" "$absoluto" "$relativo"
  printf '|0001|1|\r\n|0990|3|\r\n|9001|0|\r\n|9900|0000|1|\r\n|9900|0001|1|\r\n|9900|0990|1|\r\n'
  printf '|9900|9001|1|\r\n|9900|9900|7|\r\n|9900|9990|1|\r\n|9900|9999|1|\r\n|9990|9|\r\n|9999|13|\r\n'
} >"$tmp/entrada/caminhos.txt"

# Text → workbook: the workbook is named from the layout, inside --saida.
"$cli" txt2xlsx --tipo efd-icms --saida "$tmp/saida-xlsx" "$tmp/entrada/caminhos.txt" >"$tmp/out1" 2>"$tmp/err1" ||
  falhar "txt2xlsx: $(cat "$tmp/err1")"
planilha=$(tail -n 1 "$tmp/out1")
[ "$(dirname "$planilha")" = "$tmp/saida-xlsx" ] && [ -s "$planilha" ] || falhar "planilha fora de --saida: $planilha"

# Workbook → text: the identification cells name the text file, made safe.
"$cli" xlsx2txt --tipo efd-icms --saida "$tmp/saida-txt" "$planilha" >"$tmp/out2" 2>"$tmp/err2" ||
  falhar "xlsx2txt: $(cat "$tmp/err2")"
[ "$(wc -l <"$tmp/out2")" -eq 1 ] || falhar "xlsx2txt listou: $(cat "$tmp/out2")"
texto=$(cat "$tmp/out2")
[ "$(dirname "$texto")" = "$tmp/saida-txt" ] || falhar "texto fora de --saida: $texto"
[[ $(basename "$texto") =~ ^[A-Za-z0-9_-]+\.txt$ ]] || falhar "nome com caracteres inseguros: $texto"
[ "$(ls -A "$tmp/saida-txt")" = "$(basename "$texto")" ] || falhar "saida-txt: $(ls -A "$tmp/saida-txt")"
# The values themselves are kept in the file: only the name is made safe.
grep -qF "|$absoluto||GO|$relativo|" "$texto" || falhar "0000 alterado: $(head -n 1 "$texto")"

# A path in a date identification cell is refused, naming the cell, and nothing is written.
/usr/bin/python3 - "$planilha" "$tmp/entrada/data.xlsx" <<'PY'
import sys, openpyxl
livro = openpyxl.load_workbook(sys.argv[1])
folha = livro["0000"]
for coluna in range(1, folha.max_column + 1):
    if folha.cell(1, coluna).value in ("ID_DT_INI", "DT_INI"):
        folha.cell(2, coluna).value = "../../../fora/data"
livro.save(sys.argv[2])
PY
if "$cli" xlsx2txt --tipo efd-icms --saida "$tmp/saida-recusa" "$tmp/entrada/data.xlsx" >"$tmp/out3" 2>"$tmp/err3"; then
  falhar "xlsx2txt aceitou um caminho numa data"
fi
grep -qF "ID_DT_INI" "$tmp/err3" || falhar "recusa sem a coluna: $(cat "$tmp/err3")"
[ -z "$(ls -A "$tmp/saida-recusa")" ] || falhar "gravado apesar da recusa: $(ls -A "$tmp/saida-recusa")"

[ -z "$(ls -A "$tmp/fora")" ] || falhar "gravado fora de --saida: $(ls -A "$tmp/fora")"
[ "$falhas" -eq 0 ] && echo OK
exit "$falhas"
