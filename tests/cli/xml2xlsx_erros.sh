#!/usr/bin/env bash
# corvane-cli xml2xlsx with a small plain layout: a folder stands for its .xml files, the workbook
# goes beside the first file or to --saida; a failure ends with the exit status of its kind (README,
# "Códigos de saída"), a message naming the file and no workbook.
# Arguments: <bin-dir> <source-dir>
set -uo pipefail
cli="$1/corvane-cli"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0

falhar() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }

# Expects exit code $1 from the rest of the line; stdout in $tmp/out, stderr in $tmp/err.
esperar_codigo() {
  local esperado=$1; shift
  "$@" >"$tmp/out" 2>"$tmp/err"
  local codigo=$?
  [ "$codigo" -eq "$esperado" ] || falhar "$* saiu com $codigo, esperado $esperado: $(cat "$tmp/err")"
}

planilhas() { find "$@" -name 'XML_*.xlsx' 2>/dev/null | wc -l; }

cat >"$tmp/layout.json" <<'EOF'
{"Layout": [{"NOME": "NFE", "TAGS": [
  {"DS_TAG": "ide", "EXIBE_COLUNA": false, "ATRIBUTOS": [{"NOME_ATRIBUTO": "nNF", "DS_ATRIBUTO": "Número"}]},
  {"DS_TAG": "det", "IS_ARRAY": true, "ATRIBUTOS": [{"NOME_ATRIBUTO": "vProd", "TIPO": "FLOAT", "TAMANHO": 2}]}]}]}
EOF
mkdir -p "$tmp/notas" "$tmp/saida" "$tmp/vazia"
printf '<NFe><ide><nNF>1</nNF></ide><det><vProd>1.50</vProd></det><det><vProd>2</vProd></det></NFe>' >"$tmp/notas/a.xml"
printf '<NFe><ide><nNF>2</nNF></ide><det><vProd>3.25</vProd></det></NFe>' >"$tmp/notas/B.XML"
printf 'não é xml' >"$tmp/notas/leiame.txt"

# A folder: its two XML files (any letter case of the extension), the workbook beside them.
esperar_codigo 0 "$cli" xml2xlsx --tipo nfe --layout "$tmp/layout.json" "$tmp/notas"
planilha=$(cat "$tmp/out")
[[ "$(basename "$planilha")" =~ ^XML_NFE_[0-9]{14}\.xlsx$ ]] || falhar "nome da planilha inesperado: $planilha"
[ "$(dirname "$planilha")" = "$tmp/notas" ] || falhar "planilha fora da pasta do primeiro arquivo: $planilha"
[ -s "$planilha" ] || falhar "planilha não gravada"
grep -q "Importação concluída com sucesso." "$tmp/err" || falhar "sem a mensagem de sucesso: $(cat "$tmp/err")"
if [ -s "$planilha" ]; then
  /usr/bin/python3 - "$planilha" <<'EOF' || falhar "conteúdo da planilha"
import sys, openpyxl
folha = openpyxl.load_workbook(sys.argv[1]).active
linhas = [tuple(c.value for c in linha) for linha in folha.iter_rows()]
esperado = [("Número", "det", "vProd"), ("1", "1", 1.5), ("1", "2", 2), ("2", "1", 3.25)]
assert folha.title == "xml", folha.title
assert linhas == esperado, linhas
EOF
fi

# --saida, and a second run in the same folder never replaces the first workbook.
esperar_codigo 0 "$cli" xml2xlsx -t NFE -l "$tmp/layout.json" -s "$tmp/saida" "$tmp/notas/a.xml"
esperar_codigo 0 "$cli" xml2xlsx -t nfe -l "$tmp/layout.json" -s "$tmp/saida" "$tmp/notas/a.xml"
[ "$(planilhas "$tmp/saida")" -eq 2 ] || falhar "esperadas duas planilhas em --saida: $(ls "$tmp/saida")"

# Not well-formed: the file, line and column; nothing written.
printf '<NFe>\n  <ide></idx>\n</NFe>' >"$tmp/saida/ruim.xml"
antes=$(planilhas "$tmp/saida")
esperar_codigo 3 "$cli" xml2xlsx --tipo nfe --layout "$tmp/layout.json" "$tmp/notas/a.xml" "$tmp/saida/ruim.xml" \
  --saida "$tmp/saida"
grep -q "$tmp/saida/ruim.xml\" não é um XML válido: .*(linha 2, coluna 10)" "$tmp/err" ||
  falhar "erro de XML sem arquivo, linha e coluna: $(cat "$tmp/err")"
[ "$(planilhas "$tmp/saida")" -eq "$antes" ] || falhar "planilha gravada apesar do XML inválido"

# No layout of the kind in the given document.
esperar_codigo 4 "$cli" xml2xlsx --tipo cte --layout "$tmp/layout.json" "$tmp/notas/a.xml"
grep -q 'Nenhum layout de XML "CTE"' "$tmp/err" || falhar "sem aviso de layout ausente: $(cat "$tmp/err")"

# A folder without XML files, a missing file, an unwritable destination.
esperar_codigo 3 "$cli" xml2xlsx --tipo nfe --layout "$tmp/layout.json" "$tmp/vazia"
grep -q "não contém arquivos .xml" "$tmp/err" || falhar "pasta sem XML: $(cat "$tmp/err")"
esperar_codigo 5 "$cli" xml2xlsx --tipo nfe --layout "$tmp/layout.json" "$tmp/nao-existe.xml"
grep -q "nao-existe.xml" "$tmp/err" || falhar "arquivo ausente sem o nome: $(cat "$tmp/err")"
esperar_codigo 5 "$cli" xml2xlsx --tipo nfe --layout "$tmp/layout.json" --saida "$tmp/nao/existe" --sim "$tmp/notas"
grep -q "indique outra pasta com --saida" "$tmp/err" || falhar "pasta sem permissão: $(cat "$tmp/err")"

# Wrong usage.
esperar_codigo 2 "$cli" xml2xlsx "$tmp/notas/a.xml"
esperar_codigo 2 "$cli" xml2xlsx --tipo xyz "$tmp/notas/a.xml"
esperar_codigo 2 "$cli" xml2xlsx --tipo nfe

[ "$falhas" -eq 0 ] || exit 1
echo "ok"
