#!/usr/bin/env bash
# corvane-cli validar end to end: a valid file gives no finding and exit 0; a file with a wrong
# count gives one tab-separated line (file, line, record, field, value, rule, severity, message),
# the summary on stderr and exit 3; --planilha writes "Achados" and "Resumo" with typed numbers
# (read back by openpyxl); a missing file is wrong usage (exit 2).
# Arguments: <bin-dir> <source-dir>
set -uo pipefail
bin="$1"
fonte="$2"
cli="$bin/corvane-cli"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0
falhar() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }

valido="$fonte/tests/validacao/fixtures/efd_icms.txt"
"$cli" validar -q "$valido" >"$tmp/saida" 2>"$tmp/erros"
codigo=$?
[ "$codigo" -eq 0 ] || falhar "arquivo válido: código $codigo"
[ ! -s "$tmp/saida" ] || falhar "arquivo válido: achados $(cat "$tmp/saida")"
grep -q "1 arquivo, 43 linhas: 0 erros, 0 avisos." "$tmp/erros" || falhar "resumo do válido: $(cat "$tmp/erros")"

# C990 declares 6 lines where block C has 5.
sed 's/^|C990|5|/|C990|6|/' "$valido" >"$tmp/errado.txt"
mkdir "$tmp/saida-planilha"
"$cli" validar -q --planilha --saida "$tmp/saida-planilha" "$tmp/errado.txt" >"$tmp/saida" 2>"$tmp/erros"
codigo=$?
[ "$codigo" -eq 3 ] || falhar "arquivo com erro: código $codigo (esperado 3)"
esperado=$(printf '%s\t12\tC990\tQTD_LIN_C\t6\tCONTAGEM\terro\to valor certo é 5: o bloco C tem 5 linhas' "$tmp/errado.txt")
[ "$(cat "$tmp/saida")" = "$esperado" ] || falhar "linha do achado: $(cat -A "$tmp/saida")"
grep -q "1 arquivo, 43 linhas: 1 erro, 0 avisos." "$tmp/erros" || falhar "resumo: $(cat "$tmp/erros")"
planilha=$(ls "$tmp/saida-planilha"/Validacao_*.xlsx 2>/dev/null | head -1)
if [ -z "$planilha" ]; then
  falhar "a planilha de achados não foi gravada em --saida"
else
  /usr/bin/python3 - "$planilha" <<'PY' || falhar "conteúdo da planilha"
import sys, openpyxl
livro = openpyxl.load_workbook(sys.argv[1])
assert livro.sheetnames == ["Achados", "Resumo"], livro.sheetnames
achados = [[c.value for c in linha] for linha in livro["Achados"].iter_rows()]
assert achados[0] == ["Arquivo", "Linha", "Registro", "Campo", "Valor", "Regra", "Severidade", "Mensagem"], achados[0]
assert len(achados) == 2, achados
assert achados[1][1] == 12 and isinstance(achados[1][1], int), achados[1]
assert achados[1][2:7] == ["C990", "QTD_LIN_C", "6", "CONTAGEM", "erro"], achados[1]
resumo = [[c.value for c in linha] for linha in livro["Resumo"].iter_rows()]
assert resumo == [["Regra", "Registro", "Severidade", "Achados"], ["CONTAGEM", "C990", "erro", 1]], resumo
PY
fi

"$cli" validar "$tmp/nao-existe.txt" >/dev/null 2>&1
codigo=$?
[ "$codigo" -eq 2 ] || falhar "arquivo inexistente: código $codigo (esperado 2)"

[ "$falhas" -eq 0 ] || exit 1
echo "ok"
