#!/usr/bin/env bash
# corvane-cli planilha against openpyxl, cell by cell (value and type): every workbook saved by
# Excel in tests/fixtures/excel-corpus, and workbooks of our own re-saved by LibreOffice as .xlsx.
# Plus the command's own output on a workbook of ours and its failures.
# Arguments: <bin-dir> <source-dir>
set -euo pipefail
bin=$1
src=$2
cli=$bin/corvane-cli
comparar="/usr/bin/python3 $src/tests/cli/planilha_comparar.py $cli"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

falha() { echo "FALHA: $*" >&2; exit 1; }

$comparar "$src/tests/fixtures/excel-corpus" || falha "o leitor difere do openpyxl em planilhas do Excel"

# Workbooks of our own, as written and as LibreOffice saves them again.
mkdir -p "$tmp/nossa"
cp "$src/samples/sped/efd-icms-ipi/eficaz__EFD_ICMS_IPI_2020_signed.txt" "$tmp/nossa/"
"$cli" txt2xlsx --tipo efd-icms --layout "$src/layouts/sped-layouts.json" --sim "$tmp/nossa/eficaz__EFD_ICMS_IPI_2020_signed.txt" >"$tmp/lista" 2>/dev/null ||
    falha "txt2xlsx da amostra"
planilha=$(grep '\.xlsx$' "$tmp/lista" | head -1)
[ -f "$planilha" ] || falha "txt2xlsx não listou a planilha: $(cat "$tmp/lista")"
$comparar "$planilha" || falha "o leitor difere do openpyxl numa planilha nossa"
soffice --headless "-env:UserInstallation=file://$tmp/perfil-lo" --convert-to xlsx --outdir "$tmp/lo" "$planilha" \
    >/dev/null 2>&1
$comparar "$tmp/lo/$(basename "$planilha")" || falha "o leitor difere do openpyxl na planilha salva pelo LibreOffice"

# The line format: tab-separated, texts escaped, numbers shortest, dates ISO, logical values.
/usr/bin/python3 - "$tmp/formato.xlsx" <<'PY'
import datetime, sys, openpyxl
livro = openpyxl.Workbook()
folha = livro.active
folha.title = "Aba 1"
folha["A1"] = "a\tb\nc\\d"
folha["B1"] = 0.1
folha["C1"] = 1234567890123
folha["A2"] = datetime.datetime(2024, 2, 29, 13, 5, 9)
folha["B2"] = datetime.date(1999, 12, 31)
folha["C2"] = True
folha["D2"] = False
livro.create_sheet("Outra")["A1"] = "x"
livro.save(sys.argv[1])
PY
"$cli" planilha "$tmp/formato.xlsx" >"$tmp/formato.txt" || falha "planilha formato.xlsx"
printf '%s\n' "Aba 1	A1	texto	a\\tb\\nc\\\\d" "Aba 1	B1	numero	0.1" "Aba 1	C1	numero	1234567890123" \
    "Aba 1	A2	data	2024-02-29 13:05:09" "Aba 1	B2	data	1999-12-31" "Aba 1	C2	logico	VERDADEIRO" \
    "Aba 1	D2	logico	FALSO" "Outra	A1	texto	x" >"$tmp/esperado.txt"
diff "$tmp/esperado.txt" "$tmp/formato.txt" || falha "formato das linhas"
# The same dates in an .xls (saved by LibreOffice): read in a process of their own, with their time.
soffice --headless "-env:UserInstallation=file://$tmp/perfil-lo" --convert-to xls --outdir "$tmp/xls" \
    "$tmp/formato.xlsx" >/dev/null 2>&1
"$cli" planilha "$tmp/xls/formato.xls" >"$tmp/formato-xls.txt" || falha "planilha formato.xls"
for linha in "Aba 1	A2	data	2024-02-29 13:05:09" "Aba 1	B2	data	1999-12-31"; do
    grep -qxF "$linha" "$tmp/formato-xls.txt" || falha "no .xls falta \"$linha\": $(cat "$tmp/formato-xls.txt")"
done
"$cli" planilha --aba Outra "$tmp/formato.xlsx" >"$tmp/aba.txt"
[ "$(cat "$tmp/aba.txt")" = "Outra	A1	texto	x" ] || falha "--aba Outra: $(cat "$tmp/aba.txt")"

if "$cli" planilha --aba Nenhuma "$tmp/formato.xlsx" >/dev/null 2>"$tmp/erro"; then falha "aba inexistente aceita"; fi
grep -qF 'A planilha "Nenhuma" não existe' "$tmp/erro" || falha "mensagem: $(cat "$tmp/erro")"
echo "não é planilha" >"$tmp/texto.xlsx"
if "$cli" planilha "$tmp/texto.xlsx" >/dev/null 2>"$tmp/erro"; then falha "texto aceito como planilha"; fi
grep -qF "não é uma planilha do Excel" "$tmp/erro" || falha "mensagem: $(cat "$tmp/erro")"
echo OK
