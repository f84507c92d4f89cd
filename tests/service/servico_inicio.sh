#!/usr/bin/env bash
# corvane-servico as a program: start-up lines, the settings and certificates it makes on first
# start and keeps afterwards, HTTPS on 127.0.0.1 only, Basic authentication, a clean stop.
set -euo pipefail
bin=$1
pasta=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$pasta"' EXIT
falha() { echo "FALHA: $*" >&2; exit 1; }

iniciar() {
  setpriv --pdeathsig KILL "$bin/corvane-servico" --pasta "$pasta" --porta 0 >"$pasta/saida.txt" 2>&1 &
  pid=$!
  for _ in $(seq 1 600); do
    grep -q '^Caixa de saída: ' "$pasta/saida.txt" 2>/dev/null && break
    sleep 0.1
  done
  url=$(sed -n 's/^URL: //p' "$pasta/saida.txt")
  ca=$(sed -n 's/^CA: //p' "$pasta/saida.txt")
  caixa=$(sed -n 's/^Caixa de saída: //p' "$pasta/saida.txt")
  [[ $url =~ ^https://127\.0\.0\.1:([0-9]+)/Api-Corvane$ ]] || falha "linha URL: $(cat "$pasta/saida.txt")"
  porta=${BASH_REMATCH[1]}
}

"$bin/corvane-servico" >/dev/null 2>&1 && falha "sem --pasta deveria falhar"

iniciar
[ "$ca" = "$pasta/ca.pem" ] || falha "CA: $ca"
[ "$caixa" = "$pasta/caixa-de-saida" ] && [ -d "$caixa" ] || falha "caixa: $caixa"
for f in ca.pem servidor.pem servidor-chave.pem corvane-servico.ini corvane-servico.db; do
  [ -f "$pasta/$f" ] || falha "$f ausente"
done
[ "$(stat -c %a "$pasta/servidor-chave.pem")" = 600 ] || falha "chave legível por outros"
[ "$(stat -c %a "$pasta/corvane-servico.ini")" = 600 ] || falha "configurações legíveis por outros"

# The settings written on first start take the password and key of the Corvane.ini beside it.
ini() { sed -n "s/^$1=//p" "$2"; }
senha=$(ini SenhaApiBasic "$pasta/corvane-servico.ini")
[ "$senha" = "$(ini SenhaApiBasic "$bin/Corvane.ini")" ] || falha "SenhaApiBasic"
[ "$(ini ChaveCriptografia "$pasta/corvane-servico.ini")" = "$(ini ChaveCriptografia "$bin/Corvane.ini")" ] ||
  falha "ChaveCriptografia"
grep -qx 'LinkDownloadSistema=' "$pasta/corvane-servico.ini" || falha "LinkDownloadSistema"
grep -q '^VersaoSistema=[0-9]*\.[0-9]*\.[0-9]*\.[0-9]*$' "$pasta/corvane-servico.ini" || falha "VersaoSistema"

# Loopback only.
ss -ltn | grep -q "127.0.0.1:$porta " || falha "não escuta em 127.0.0.1:$porta"
ss -ltn | grep -E "(0\.0\.0\.0|\*|\[::\]):$porta " && falha "escuta fora do loopback"

configuracao="$url/Configuracoes/GetConfiguracaoAtiva"
# No Basic credentials: 401 with an envelope. Plain HTTP and TLS below 1.2 are refused.
[ "$(curl -s -o "$pasta/r.json" -w '%{http_code}' --cacert "$ca" "$configuracao")" = 401 ] || falha "sem senha"
grep -q '"success":false' "$pasta/r.json" || falha "envelope do 401"
curl -s -o /dev/null "http://127.0.0.1:$porta/Api-Corvane/Configuracoes/GetConfiguracaoAtiva" && falha "HTTP aceito"
curl -s -o /dev/null --cacert "$ca" --tlsv1.0 --tls-max 1.1 -u "API_CORVANE:$senha" "$configuracao" && falha "TLS 1.1 aceito"
[ "$(curl -s -o "$pasta/r.json" -w '%{http_code}' --cacert "$ca" --tlsv1.2 --tls-max 1.2 -u "API_CORVANE:$senha" \
  "$configuracao")" = 200 ] || falha "com senha"
grep -q '"linkDownloadSistema":"https://127.0.0.1:'"$porta"'/releases/Corvane.zip"' "$pasta/r.json" ||
  falha "link de download"
grep -q "GET /Api-Corvane/Configuracoes/GetConfiguracaoAtiva 200" "$pasta/corvane-servico.log" || falha "log"

kill -TERM "$pid"
wait "$pid" || falha "não terminou bem com SIGTERM"

# Started again: the same CA and settings, not made anew.
ca_antes=$(sha256sum "$pasta/ca.pem")
ini_antes=$(sha256sum "$pasta/corvane-servico.ini")
iniciar
[ "$(sha256sum "$pasta/ca.pem")" = "$ca_antes" ] || falha "CA refeita"
[ "$(sha256sum "$pasta/corvane-servico.ini")" = "$ini_antes" ] || falha "configurações refeitas"
kill -TERM "$pid"
wait "$pid"
pid=
echo "corvane-servico: início, configurações, certificados, loopback e autenticação conferidos."
