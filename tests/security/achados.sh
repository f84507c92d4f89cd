#!/usr/bin/env bash
# The faults found by fuzzing the CLI, each with its reproducer: a clear message naming the file and
# the cause (sheet, row and column for a cell; the line for a text file), exit status 1, never a
# crash, and nothing written. A declared sheet size that lies no longer costs minutes.
# Arguments: <bin-dir> <source-dir>
set -uo pipefail
bin="$1"
fonte="$2"
cli="$bin/corvane-cli"
fix="$fonte/tests/security/fixtures"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0
falhar() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }

# recusa <descrição> <texto esperado em stderr>... -- <argumentos do corvane-cli>: exit $esperado (3, input
# data, unless set), each text in stderr, the output folder left empty.
esperado=3
recusa() {
  local descricao="$1"
  shift
  local textos=()
  while [ "$1" != "--" ]; do textos+=("$1"); shift; done
  shift
  rm -rf "$tmp/saida" && mkdir -p "$tmp/saida"
  timeout 120 "$cli" "$@" >"$tmp/out" 2>"$tmp/err"
  local status=$?
  [ "$status" -eq "$esperado" ] || falhar "$descricao: status $status (esperado $esperado): $(head -c 600 "$tmp/err")"
  for texto in "${textos[@]}"; do
    grep -qF -- "$texto" "$tmp/err" || falhar "$descricao: \"$texto\" ausente de: $(head -c 600 "$tmp/err")"
  done
  [ -z "$(ls -A "$tmp/saida")" ] || falhar "$descricao: gravou $(ls -A "$tmp/saida")"
}

x2t() { echo xlsx2txt --tipo efd-icms --saida "$tmp/saida" "$fix/planilhas/$1"; }

# Text a SPED field cannot hold: the delimiter, line breaks, control characters (an _x0000_ escape).
recusa "pipe" "Planilha: 0000" "Coluna: NOME" "Linha 2" '"|" separa os campos' -- $(x2t pipe_in_nome.xlsx)
recusa "LF" "Coluna: NOME" "U+000A (quebra de linha)" -- $(x2t lf_in_nome.xlsx)
recusa "CR" "Coluna: NOME" "U+000D (retorno de carro)" -- $(x2t cr_in_nome.xlsx)
recusa "0x01" "Coluna: NOME" "U+0001" -- $(x2t ctrl01_in_nome.xlsx)
recusa "_x0000_" "Coluna: NOME" "U+0000" -- $(x2t esc_x0000.xlsx)
recusa "NUL no CNPJ" "Planilha: 0000" "U+0000" -- $(x2t cnpj_nul.xlsx)
# Numbers that are no date of 1900-9999, and a CNPJ that is not a number at all.
for caso in nan_date inf_date cnpj_nan; do
  recusa "$caso" "Valor numérico inválido" "planilha \"0000\"" "$caso.xlsx" -- $(x2t "$caso.xlsx")
done
recusa "1e300" "Coluna: DT_INI" "não é uma data entre 01/01/1900 e 31/12/9999" -- $(x2t big_date.xlsx)
recusa "ano 99999" "Coluna: DT_INI" "não é uma data entre 01/01/1900 e 31/12/9999" -- $(x2t date_year_99999.xlsx)
recusa "serial -5" "Coluna: DT_INI" "não é uma data entre 01/01/1900 e 31/12/9999" -- $(x2t neg_date.xlsx)
# What a file claims is not what the reader spends.
recusa "célula de 300 MB" "passa de 32.767 caracteres" "cell_300MB.xlsx" -- $(x2t cell_300MB.xlsx)
recusa "5 milhões de textos" "sst_5M.xlsx" "bomba de compressão" -- $(x2t sst_5M.xlsx)
recusa "sem relações" "falta a parte xl/_rels/workbook.xml.rels" -- \
  $(x2t missing_xl__rels_workbook.xml.rels.xlsx)
for caso in dim_A1_XFD1048576 dim_XFD1048576_A1; do
  rm -rf "$tmp/saida" && mkdir -p "$tmp/saida"
  timeout 60 "$cli" $(x2t "$caso.xlsx") >"$tmp/out" 2>"$tmp/err" || falhar "$caso: $(head -c 600 "$tmp/err")"
  [ "$(ls "$tmp/saida" | wc -l)" -eq 1 ] || falhar "$caso: $(ls "$tmp/saida")"
done

# XML: one byte that is not UTF-8, and documents with a DOCTYPE (entities).
recusa "byte inválido" "invalid_utf8_bytes.xml" "não é UTF-8" "linha" -- \
  xml2xlsx --tipo nfe --saida "$tmp/saida" "$fix/xml/invalid_utf8_bytes.xml"
for caso in internal_entity xxe_passwd billion_laughs; do
  recusa "$caso" "$caso.xml" "DOCTYPE" -- xml2xlsx --tipo nfe --saida "$tmp/saida" "$fix/xml/$caso.xml"
done

# A Windows-1252 text behind a UTF-8 byte-order mark: the line of the first such byte.
recusa "BOM + 1252" "bom_cp1252.txt\", linha 7" "0xE7 não é UTF-8" -- \
  txt2xlsx --tipo efd-icms --saida "$tmp/saida" "$fix/txt/bom_cp1252.txt"

# Sealed files: empty, and full of NUL bytes (named by code, never raw); a layout fault, exit 4.
esperado=4
recusa "selado vazio" "empty.ini\" está vazio" -- layout abrir "$fix/selados/empty.ini" -o "$tmp/saida/x"
recusa "selado com NUL" "0x00 não é um dígito hexadecimal" -- layout abrir "$fix/selados/nul.ini" -o "$tmp/saida/x"
if tr -d '\n' <"$tmp/err" | grep -qP '\x00'; then falhar "NUL cru na mensagem"; fi

[ "$falhas" -eq 0 ] && echo OK
exit "$falhas"
