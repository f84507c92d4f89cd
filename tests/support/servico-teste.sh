# Shell helper for tests that need the stand-in service. Source it, then:
#   servico_iniciar BIN_DIR      # corvane-servico of BIN_DIR in a fresh temporary folder, free port
# It exports SERVICO_URL (https://127.0.0.1:N/Api-Corvane), SERVICO_HOST (https://127.0.0.1:N),
# SERVICO_CA, SERVICO_CAIXA, SERVICO_PASTA, SERVICO_PID, and the CORVANE_* settings that point the
# programs at it (CORVANE_HOSTSERVICO, CORVANE_SENHAAPIBASIC, CORVANE_ARQUIVOCA, CORVANE_HOSTCEP,
# CORVANE_CHAVECRIPTOGRAFIA). It stops the stand-in and removes the folder when the shell exits; a
# shell killed outright takes the stand-in with it (parent-death signal).
#   servico_codigo EMAIL          # prints the code of the newest mail to EMAIL

servico_parar() {
  if [ -n "${SERVICO_PID:-}" ]; then
    kill "$SERVICO_PID" 2>/dev/null || true
    wait "$SERVICO_PID" 2>/dev/null || true
    SERVICO_PID=
  fi
  [ -n "${SERVICO_PASTA:-}" ] && rm -rf "$SERVICO_PASTA"
}

servico_iniciar() {
  local bin=$1
  SERVICO_PASTA=$(mktemp -d)
  export SERVICO_PASTA
  local senha="Senha.Teste-1234" chave="CHAVE DE TESTE DO SERVICO 0123456789"
  printf '[Servico]\nSenhaApiBasic=%s\nChaveCriptografia=%s\n' "$senha" "$chave" >"$SERVICO_PASTA/corvane-servico.ini"
  mkfifo "$SERVICO_PASTA/saida"
  setpriv --pdeathsig KILL "$bin/corvane-servico" --pasta "$SERVICO_PASTA" --porta 0 >"$SERVICO_PASTA/saida" &
  SERVICO_PID=$!
  export SERVICO_PID
  trap servico_parar EXIT
  local linha
  exec 8<"$SERVICO_PASTA/saida"
  while IFS= read -r -t 60 linha <&8; do
    case "$linha" in
      "URL: "*) SERVICO_URL=${linha#URL: } ;;
      "CA: "*) SERVICO_CA=${linha#CA: } ;;
      "Caixa de saída: "*) SERVICO_CAIXA=${linha#Caixa de saída: }; break ;;
    esac
  done
  [ -n "${SERVICO_CAIXA:-}" ] || { echo "corvane-servico não iniciou" >&2; return 1; }
  SERVICO_HOST=${SERVICO_URL%/Api-Corvane}
  export SERVICO_URL SERVICO_HOST SERVICO_CA SERVICO_CAIXA
  export CORVANE_HOSTSERVICO=$SERVICO_HOST CORVANE_SENHAAPIBASIC=$senha CORVANE_ARQUIVOCA=$SERVICO_CA
  export CORVANE_HOSTCEP=$SERVICO_HOST CORVANE_CHAVECRIPTOGRAFIA=$chave
}

servico_codigo() {
  local arquivo
  arquivo=$(grep -l -x "Para: $1" "$SERVICO_CAIXA"/*.txt 2>/dev/null | sort | tail -n 1)
  [ -n "$arquivo" ] && sed -n 's/^Código: //p' "$arquivo"
}
