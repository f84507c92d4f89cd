#!/usr/bin/env bash
# corvane-cli layout: sealing then opening gives back the input bytes; listing follows layout order;
# failures exit with the status of their kind (README, "Códigos de saída") without leaving a
# half-written file.
# Arguments: <bin-dir> <source-dir>
set -uo pipefail
cli="$1/corvane-cli"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0

falhar() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }

# Expects exit code $1 from the rest of the line.
esperar_codigo() {
  local esperado=$1; shift
  "$@" >"$tmp/out" 2>"$tmp/err"
  local codigo=$?
  [ "$codigo" -eq "$esperado" ] || falhar "$* saiu com $codigo, esperado $esperado: $(cat "$tmp/err")"
}

# A byte-order mark, CR LF line ends, accented text and more than 57 bytes (so the Base64 text
# spans several 76-character lines) all have to come back unchanged.
printf '\xef\xbb\xbf{"EfdConfiguracoes": [\r\n  {"NOME": "EFD_ICMS", "BLOCOS": [{"NOME": "0000"}, {"NOME": "C100", "BLOCO_PAI": "C001"}, {"NOME": "0150"}]},\r\n  {"NOME": "ECD", "BLOCOS": [{"NOME": "I010"}], "DESCRICAO": "Escrituração Contábil Digital – ação"}\r\n]}\r\n' >"$tmp/layout.json"

esperar_codigo 0 "$cli" layout selar "$tmp/layout.json" -o "$tmp/Config.ini"
grep -Eq '^[0-9A-F]+$' "$tmp/Config.ini" || falhar "o arquivo selado não é só de dígitos hexadecimais"
grep -q 'EFD_ICMS' "$tmp/Config.ini" && falhar "o arquivo selado mostra o texto claro"

esperar_codigo 0 "$cli" layout abrir "$tmp/Config.ini"
cmp -s "$tmp/out" "$tmp/layout.json" || falhar "abrir na saída padrão não devolveu os bytes de entrada"

esperar_codigo 0 "$cli" layout abrir "$tmp/Config.ini" -o "$tmp/aberto.json"
cmp -s "$tmp/aberto.json" "$tmp/layout.json" || falhar "abrir -o não devolveu os bytes de entrada"

# Sealing again over an existing file replaces it and opens to the same text.
cp "$tmp/Config.ini" "$tmp/Config2.ini"
esperar_codigo 0 "$cli" layout selar "$tmp/layout.json" -o "$tmp/Config2.ini"
esperar_codigo 0 "$cli" layout abrir "$tmp/Config2.ini"
cmp -s "$tmp/out" "$tmp/layout.json" || falhar "a segunda selagem não abre no mesmo texto"

# An editor's final newline after the sealed digits does not spoil the file.
{ cat "$tmp/Config.ini"; printf '\r\n'; } >"$tmp/ComQuebra.ini"
esperar_codigo 0 "$cli" layout abrir "$tmp/ComQuebra.ini"
cmp -s "$tmp/out" "$tmp/layout.json" || falhar "o arquivo selado com quebra de linha final não abriu"

esperar_codigo 0 "$cli" layout listar "$tmp/Config.ini" --tipo efd-icms
[ "$(cat "$tmp/out")" = $'0000\nC100\n0150' ] || falhar "listar selado: $(cat "$tmp/out")"
esperar_codigo 0 "$cli" layout listar "$tmp/layout.json" --tipo ecd
[ "$(cat "$tmp/out")" = "I010" ] || falhar "listar JSON: $(cat "$tmp/out")"
esperar_codigo 0 "$cli" layout listar "$tmp/layout.json" --json --tipo efd-icms
[ "$(head -1 "$tmp/out")" = "0000" ] || falhar "listar --json: $(cat "$tmp/out")"

# Failures: a Portuguese message naming the file, an existing output left alone; a layout that is
# missing or unreadable exits 4, a file that is not there 5.
esperar_codigo 4 "$cli" layout listar "$tmp/Config.ini" --tipo ecf
grep -q 'não tem o layout "ECF"' "$tmp/err" || falhar "listar sem o tipo: $(cat "$tmp/err")"
esperar_codigo 5 "$cli" layout abrir "$tmp/nao-existe.ini"
grep -q 'nao-existe.ini' "$tmp/err" || falhar "arquivo ausente sem o nome na mensagem: $(cat "$tmp/err")"
printf 'XYZ' >"$tmp/ruim.ini"
esperar_codigo 4 "$cli" layout abrir "$tmp/ruim.ini"
printf '{"EfdConfiguracoes": [' >"$tmp/quebrado.json"
cp "$tmp/Config.ini" "$tmp/anterior.ini"
esperar_codigo 4 "$cli" layout selar "$tmp/quebrado.json" -o "$tmp/Config.ini"
grep -q 'JSON' "$tmp/err" || falhar "JSON inválido: $(cat "$tmp/err")"
cmp -s "$tmp/Config.ini" "$tmp/anterior.ini" || falhar "selar com erro alterou o arquivo de saída"
[ -z "$(find "$tmp" -name '*.tmp')" ] || falhar "ficou um arquivo temporário para trás"

# The key comes from Corvane.ini beside the program (CORVANE_HOME stands in for its folder); a
# byte-order mark left by a Windows editor does not hide the section.
mkdir -p "$tmp/outro"
printf '\xef\xbb\xbf[Corvane]\r\nChaveCriptografia=OUTRA CHAVE 42\r\n' >"$tmp/outro/Corvane.ini"
CORVANE_HOME="$tmp/outro" esperar_codigo 0 "$cli" layout selar "$tmp/layout.json" -o "$tmp/OutraChave.ini"
CORVANE_HOME="$tmp/outro" esperar_codigo 0 "$cli" layout abrir "$tmp/OutraChave.ini"
cmp -s "$tmp/out" "$tmp/layout.json" || falhar "a chave de Corvane.ini com BOM não abriu o próprio texto"
"$cli" layout abrir "$tmp/OutraChave.ini" >"$tmp/out" 2>/dev/null
cmp -s "$tmp/out" "$tmp/layout.json" && falhar "outra chave abriu o mesmo texto"
# No key in the settings: wrong usage.
printf '[Corvane]\n' >"$tmp/outro/Corvane.ini"
CORVANE_HOME="$tmp/outro" esperar_codigo 2 "$cli" layout selar "$tmp/layout.json" -o "$tmp/SemChave.ini"
grep -q 'ChaveCriptografia' "$tmp/err" || falhar "sem chave: $(cat "$tmp/err")"
[ -e "$tmp/SemChave.ini" ] && falhar "selar sem chave gravou um arquivo"

# Wrong usage: exit 2.
esperar_codigo 2 "$cli" layout selar "$tmp/layout.json"
esperar_codigo 2 "$cli" layout listar "$tmp/Config.ini" --tipo icms
esperar_codigo 2 "$cli" layout
esperar_codigo 0 "$cli" layout selar --help
grep -q 'Uso:' "$tmp/out" || falhar "--help sem o uso"

[ "$falhas" -eq 0 ] || exit 1
echo "ok"
