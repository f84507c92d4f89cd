#!/usr/bin/env bash
# A workbook of over a million rows, split over sheets, read by a streaming reader: exceljs's
# WorkbookReader (tools/leitores) must find every cell `corvane-cli planilha` lists, in place, with
# its type and value. Texts are distinct row by row, far more than the writer's cache of recent
# texts holds. A reader that is missing fails the test.
# Arguments: <bin-dir> <source-dir>
set -euo pipefail
bin=$1
fonte=$2
cli="$bin/corvane-cli"
exceljs="$fonte/tools/leitores"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

falhar() { echo "FALHOU: $*" >&2; exit 1; }

command -v node >/dev/null || falhar "leitor ausente: node (pacote nodejs); rode scripts/install-deps.sh"
[ -f "$exceljs/node_modules/exceljs/package.json" ] ||
  falhar "leitor ausente: exceljs (npm, em tools/leitores); rode scripts/install-deps.sh"

# 1,000,100 totals by participant (record 1600, below 1001): ten columns, texts distinct row by
# row, amounts, and the file's dates; sheet "1600" takes the header and 999,999 rows, "1600_2" the rest.
linhas=1000100
/usr/bin/python3 - "$tmp/milhao.txt" "$linhas" <<'PY'
import sys

caminho, linhas = sys.argv[1], int(sys.argv[2])
with open(caminho, "w", encoding="latin-1", newline="\r\n") as arquivo:
    arquivo.write("|0000|017|0|01012024|31012024|EMPRESA DE TESTE LTDA|11222333000181||SP|110042490114|3550308|||A|0|\n")
    arquivo.write("|0001|1|\n|0990|3|\n|1001|0|\n")
    for i in range(linhas):
        arquivo.write(f"|1600|PART{i:07d}|{i % 100000},{i % 100:02d}|{i % 977},5|\n")
    arquivo.write("|1990|%d|\n" % (linhas + 2))
    arquivo.write("|9001|1|\n|9990|2|\n|9999|%d|\n" % (linhas + 9))
PY
"$cli" txt2xlsx --tipo efd-icms --nao "$tmp/milhao.txt" >"$tmp/saida" 2>"$tmp/erros" ||
  falhar "txt2xlsx: $(tail -n 3 "$tmp/erros")"
planilha=$(tail -n 1 "$tmp/saida")

"$cli" planilha "$planilha" >"$tmp/corvane.txt"
node --max-old-space-size=2048 "$exceljs/listar.js" fluxo "$planilha" >"$tmp/exceljs.txt" ||
  falhar "o leitor em fluxo do exceljs não leu a planilha"
for aba in 1600 1600_2; do
  grep -q "^$aba	A1	" "$tmp/corvane.txt" || falhar "a planilha não tem a aba $aba"
done
/usr/bin/python3 "$fonte/tests/cli/leitores_comparar.py" comparar "$tmp/corvane.txt" "$tmp/exceljs.txt" "exceljs em fluxo" ||
  falhar "o exceljs em fluxo leu outras células"
echo "ok: $(wc -l <"$tmp/corvane.txt") células de $linhas linhas"
