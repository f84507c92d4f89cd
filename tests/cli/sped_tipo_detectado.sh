#!/usr/bin/env bash
# corvane-cli txt2xlsx and xlsx2txt without --tipo: the kind is read from the opening record of each
# file of every kind (and from the "0000" sheet of a workbook); files of different kinds in one call,
# or of another kind than --tipo names, are refused naming each file. --quiet leaves only the paths
# written; without a terminal the progress is a few lines, not one per hundred rows.
# Arguments: <bin-dir> <source-dir>
set -euo pipefail
bin=$1
src=$2
cli=$bin/corvane-cli
fixturas=$src/tests/fixtures/sped
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

falha() { echo "FALHA: $*" >&2; exit 1; }

declare -A amostras=(
    [efd-icms]=$fixturas/efd-icms-ipi/samueloliveira__efd_020_generated.txt
    [efd-contrib]=$fixturas/efd-contribuicoes/nfephp__exemplo_contrib_002.txt
    [ecf]=$fixturas/ecf/tecnofisc__ecf-layout-8_TRANSCRIBED.txt
    [ecd]=$src/tests/sped/fixtures/fidelidade/ecd-c050-sem-c040.txt
)
for tipo in "${!amostras[@]}"; do
    pasta=$tmp/$tipo
    mkdir -p "$pasta/volta"
    cp "${amostras[$tipo]}" "$pasta/entrada.txt"
    "$cli" txt2xlsx --quiet "$pasta/entrada.txt" >"$pasta/planilha" 2>"$pasta/erros" ||
        falha "txt2xlsx sem --tipo ($tipo): $(cat "$pasta/erros")"
    [ ! -s "$pasta/erros" ] || falha "--quiet ($tipo) escreveu em stderr: $(cat "$pasta/erros")"
    planilha=$(cat "$pasta/planilha")
    [ -f "$planilha" ] || falha "txt2xlsx ($tipo) não listou a planilha: $planilha"
    "$cli" xlsx2txt --quiet --saida "$pasta/volta" "$planilha" >"$pasta/textos" 2>"$pasta/erros" ||
        falha "xlsx2txt sem --tipo ($tipo): $(cat "$pasta/erros")"
    [ ! -s "$pasta/erros" ] || falha "--quiet ($tipo) escreveu em stderr: $(cat "$pasta/erros")"
    [ "$(wc -l <"$pasta/textos")" -eq 1 ] || falha "xlsx2txt ($tipo) listou: $(cat "$pasta/textos")"
    # The kind chosen shows in the name the way back gives each kind's file.
    case $tipo in
    efd-contrib) padrao='^PISCOFINS_' ;;
    ecf) padrao='^SPEDECF_' ;;
    ecd) padrao='^SPEDECD_' ;;
    efd-icms) padrao='^[0-9]+-' ;;
    esac
    [[ $(basename "$(cat "$pasta/textos")") =~ $padrao ]] || falha "xlsx2txt ($tipo) escreveu $(cat "$pasta/textos")"
done

# Refusals: exit 1, a message naming every file with its kind, nothing written.
recusar() {
    local esperado=$1
    shift
    mkdir -p "$tmp/recusa"
    if "$cli" "$@" >"$tmp/recusa.out" 2>"$tmp/recusa.err"; then
        falha "$* deveria ser recusado"
    fi
    grep -qF "$esperado" "$tmp/recusa.err" || falha "mensagem sem \"$esperado\": $(cat "$tmp/recusa.err")"
    [ -z "$(ls -A "$tmp/recusa")" ] || falha "arquivo deixado por $*: $(ls -A "$tmp/recusa")"
}
recusar "tipos de SPED diferentes" txt2xlsx --saida "$tmp/recusa" "$tmp/ecd/entrada.txt" "$tmp/ecf/entrada.txt"
recusar "$tmp/ecf/entrada.txt: ecf" txt2xlsx --saida "$tmp/recusa" "$tmp/ecd/entrada.txt" "$tmp/ecf/entrada.txt"
recusar "$tmp/ecd/entrada.txt: ecd" txt2xlsx --saida "$tmp/recusa" "$tmp/ecd/entrada.txt" "$tmp/ecf/entrada.txt"
recusar "outro tipo de SPED que --tipo efd-icms" txt2xlsx --tipo efd-icms --saida "$tmp/recusa" "$tmp/ecd/entrada.txt"
recusar "outro tipo de SPED que --tipo ecd" xlsx2txt --tipo ecd --saida "$tmp/recusa" "$(cat "$tmp/ecf/planilha")"
printf '|C100|1|\n' >"$tmp/sem-abertura.txt"
recusar "informe --tipo" txt2xlsx --saida "$tmp/recusa" "$tmp/sem-abertura.txt"

# Without a terminal: a few progress lines for the whole run, whatever the number of rows.
"$cli" txt2xlsx --saida "$tmp/recusa" "$tmp/efd-icms/entrada.txt" >/dev/null 2>"$tmp/progresso"
linhas=$(wc -l <"$tmp/progresso")
[ "$linhas" -le 5 ] || falha "progresso sem terminal em $linhas linhas: $(head -20 "$tmp/progresso")"
grep -q "Importação concluída com sucesso." "$tmp/progresso" || falha "sem mensagem de sucesso: $(cat "$tmp/progresso")"
echo ok
