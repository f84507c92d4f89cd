#!/usr/bin/env bash
# corvane-cli txt2xlsx with a plain layout (--layout) and with bad input: the success text and the
# workbook's path at the end; otherwise a Portuguese error naming what is wrong, the exit status of its
# kind (README, "Códigos de saída"), and no workbook left behind.
# Arguments: <bin-dir> <source-dir>
set -uo pipefail
bin="$1"
fonte="$2"
cli="$bin/corvane-cli"
layout="$fonte/tests/sped/fixtures/txt/layouts.json"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0

falhar() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }

# Runs the command line given; checks its exit status and that stderr holds every expected text.
verificar() {
  local descricao="$1" esperado="$2"
  shift 2
  local textos=()
  while [ "$1" != "--" ]; do textos+=("$1"); shift; done
  shift
  "$cli" "$@" >"$tmp/saida" 2>"$tmp/erros"
  local status=$?
  [ "$status" -eq "$esperado" ] || falhar "$descricao: status $status, esperado $esperado: $(cat "$tmp/erros")"
  for texto in "${textos[@]}"; do
    grep -qF -- "$texto" "$tmp/erros" || falhar "$descricao: \"$texto\" ausente de: $(cat "$tmp/erros")"
  done
}

mkdir -p "$tmp/ok" "$tmp/ruim"
printf '|0000|01012024|EMPRESA|11111111000191|\r\n|C001|0|\r\n|C100|1|05012024|10,50|\r\n|9999|4|\r\n' >"$tmp/ok/efd.txt"
verificar "layout próprio" 0 "Importação concluída com sucesso." -- txt2xlsx --tipo efd-icms --layout "$layout" "$tmp/ok/efd.txt"
planilha=$(tail -n 1 "$tmp/saida")
case "$planilha" in
  "$tmp/ok/EFD_ICMS_"*.xlsx) [ -s "$planilha" ] || falhar "a planilha $planilha não existe" ;;
  *) falhar "caminho da planilha inesperado: \"$planilha\"" ;;
esac

# A line of another layout version: the error names file, line, record type and both counts.
printf '|0000|01012024|EMPRESA|11111111000191|\n|C001|0|\n|C100|1|05012024|10,50|EXTRA|\n|9999|4|\n' >"$tmp/ruim/novo.txt"
verificar "campo a mais" 3 "Erro" "$tmp/ruim/novo.txt" "linha 3" '"C100"' "5 campos" "prevê 4" -- \
  txt2xlsx --tipo efd-icms --layout "$layout" "$tmp/ruim/novo.txt"
ls "$tmp/ruim" | grep -q '\.xlsx$' && falhar "uma planilha ficou para trás depois do erro"

verificar "arquivo inexistente" 5 "Erro" "$tmp/nao-existe.txt" -- txt2xlsx --tipo ecd --layout "$layout" "$tmp/nao-existe.txt"
printf 'isto não é json' >"$tmp/layout-ruim.json"
verificar "layout inválido" 4 "Erro" "layout-ruim.json" "JSON" -- txt2xlsx --tipo ecf --layout "$tmp/layout-ruim.json" "$tmp/ok/efd.txt"
printf '{"EfdConfiguracoes": []}' >"$tmp/layout-vazio.json"
verificar "layout sem o tipo" 4 "Erro" "ECF" -- txt2xlsx --tipo ecf --layout "$tmp/layout-vazio.json" "$tmp/ok/efd.txt"
verificar "pasta de saída inexistente" 2 "Erro" "--saida" -- txt2xlsx --tipo ecd --saida "$tmp/nada" "$tmp/ok/efd.txt"
verificar "tipo desconhecido" 2 "--tipo" -- txt2xlsx --tipo nfe "$tmp/ok/efd.txt"
mkdir -p "$tmp/versao" && cp "$tmp/ok/efd.txt" "$tmp/versao/"
verificar "versão de layout desconhecida" 2 "Erro" '"042"' -- txt2xlsx --tipo efd-icms --layout "$layout" \
  --versao-layout 042 "$tmp/versao/efd.txt"
ls "$tmp/versao" | grep -q '\.xlsx$' && falhar "planilha gravada com versão de layout desconhecida"
verificar "sem arquivos" 2 "arquivos" -- txt2xlsx --tipo ecd
verificar "sem subcomando" 2 "subcomando" --
mkdir -p "$tmp/sem-escrita" && chmod a-w "$tmp/sem-escrita"
if ! touch "$tmp/sem-escrita/x" 2>/dev/null; then
  verificar "pasta sem permissão" 5 "indique outra pasta" -- txt2xlsx --tipo efd-icms --layout "$layout" \
    --saida "$tmp/sem-escrita" "$tmp/ok/efd.txt"
fi

# --version prints the version and ends well; --help says where the exit codes are listed.
"$cli" --version >"$tmp/saida" 2>&1 || falhar "--version: status $?"
grep -qE '^corvane-cli [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' "$tmp/saida" || falhar "--version: $(cat "$tmp/saida")"
"$cli" --help >"$tmp/saida" 2>&1 || falhar "--help: status $?"
grep -q 'Códigos de saída' "$tmp/saida" || falhar "--help não indica os códigos de saída: $(cat "$tmp/saida")"

[ "$falhas" -eq 0 ] || exit 1
echo "ok"
