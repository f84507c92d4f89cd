#!/usr/bin/env bash
# Half-done work is never hidden: a workbook of two SPED files whose second file cannot be written
# (the file size limit stands in for a full disk) lists on stdout the file it did write, whole; a
# run stopped by SIGTERM or SIGINT leaves no temporary assembly folder; an unwritable --saida
# ends txt2xlsx before any file is read.
# Arguments: <bin-dir> <source-dir>
set -uo pipefail
bin="$1"
fonte="$2"
cli="$bin/corvane-cli"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0
falhar() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }

amostras="$fonte/tests/fixtures/sped/efd-icms-ipi"
mkdir -p "$tmp/entrada" "$tmp/livro" "$tmp/saida" "$tmp/montagem"
cp "$amostras/samueloliveira__efd_020_generated.txt" "$tmp/entrada/1-pequeno.txt"
cp "$amostras/eficaz__EFD_ICMS_IPI_2020_signed.txt" "$tmp/entrada/2-grande.txt"
"$cli" txt2xlsx --tipo efd-icms --saida "$tmp/livro" "$tmp/entrada/1-pequeno.txt" "$tmp/entrada/2-grande.txt" \
  >"$tmp/out" 2>"$tmp/err" || falhar "txt2xlsx: $(tail -n 3 "$tmp/err")"
planilha=$(tail -n 1 "$tmp/out")

# The first text file (a few KB) fits under the limit, the second (hundreds of KB) does not.
(
  trap '' XFSZ
  ulimit -f 64
  exec "$cli" xlsx2txt --tipo efd-icms --saida "$tmp/saida" "$planilha" >"$tmp/out" 2>"$tmp/err"
)
status=$?
[ "$status" -eq 5 ] || falhar "xlsx2txt com o disco cheio: status $status: $(tail -n 3 "$tmp/err")"
[ "$(wc -l <"$tmp/out")" -eq 1 ] || falhar "stdout deveria listar o arquivo gravado: $(cat "$tmp/out")"
gravado=$(cat "$tmp/out")
[ -s "$gravado" ] && [ "$(dirname "$gravado")" = "$tmp/saida" ] || falhar "arquivo listado ausente: $gravado"
tail -n 1 "$gravado" | grep -q '^|9999|' || falhar "arquivo listado incompleto: $(tail -n 1 "$gravado")"
grep -q "gravados antes do erro" "$tmp/err" || falhar "sem aviso dos arquivos gravados: $(cat "$tmp/err")"
[ "$(ls -A "$tmp/saida")" = "$(basename "$gravado")" ] || falhar "sobras em --saida: $(ls -A "$tmp/saida")"

# Stopped while the workbook is being assembled: the assembly folder goes too.
for sinal in TERM INT; do
  rm -rf "$tmp/montagem"/* "$tmp/livro"/*
  CORVANE_PASTATEMPORARIA="$tmp/montagem" "$cli" txt2xlsx --tipo efd-icms --saida "$tmp/livro" \
    "$tmp/entrada/2-grande.txt" >/dev/null 2>"$tmp/err" &
  pid=$!
  for _ in $(seq 1 600); do
    compgen -G "$tmp/montagem/corvane-excel-*" >/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  compgen -G "$tmp/montagem/corvane-excel-*" >/dev/null || falhar "SIG$sinal: a montagem não começou"
  kill -"$sinal" "$pid"
  wait "$pid"
  status=$?
  [ "$status" -gt 128 ] || falhar "SIG$sinal: status $status"
  [ -z "$(ls -A "$tmp/montagem")" ] || falhar "SIG$sinal deixou: $(ls -A "$tmp/montagem")"
  [ -z "$(ls -A "$tmp/livro")" ] || falhar "SIG$sinal deixou em --saida: $(ls -A "$tmp/livro")"
done

# No folder can be written in /proc, even by root: refused before the conversion starts.
"$cli" txt2xlsx --tipo efd-icms --saida /proc "$tmp/entrada/2-grande.txt" >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" -eq 5 ] || falhar "--saida /proc: status $status"
grep -q "indique outra pasta com --saida" "$tmp/err" || falhar "--saida /proc: $(cat "$tmp/err")"
grep -q "Importando" "$tmp/err" && falhar "--saida /proc: converteu antes de recusar"

[ "$falhas" -eq 0 ] && echo OK
exit "$falhas"
