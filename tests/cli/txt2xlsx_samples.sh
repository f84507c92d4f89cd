#!/usr/bin/env bash
# corvane-cli txt2xlsx on every sample SPED file of samples/sped with the default layout of its kind
# (the sealed Data/Config.ini beside the program), signed and UTF-8 files included. Each workbook,
# read back by openpyxl (Debian's /usr/bin/python3), must hold sheets named after record types of its file, one "0000" row per
# opening record, and every text with accents of the file exactly as the file means it (decoded by
# its own encoding, nothing after the closing record). The broken samples (_INVALID, _TRUNCATED)
# either convert the same way or end with a clear error: never a crash.
# Arguments: <bin-dir> <source-dir>
set -uo pipefail
bin="$1"
fonte="$2"
cli="$bin/corvane-cli"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0

falhar() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }

[ -s "$bin/Data/Config.ini" ] || { echo "FALHOU: $bin/Data/Config.ini não existe (layouts padrão não selados)" >&2; exit 1; }

declare -A tipos=([efd-icms-ipi]=efd-icms [efd-contribuicoes]=efd-contrib [ecf]=ecf [ecd]=ecd)
convertidos=0
for arquivo in "$fonte"/samples/sped/*/*; do
  pasta=$(basename "$(dirname "$arquivo")")
  nome=$(basename "$arquivo")
  tipo=${tipos[$pasta]:-}
  [ -n "$tipo" ] || { falhar "$pasta: pasta de amostras sem tipo conhecido"; continue; }
  trabalho="$tmp/$pasta/${nome%.*}"
  mkdir -p "$trabalho"
  cp "$arquivo" "$trabalho/"
  "$cli" txt2xlsx --tipo "$tipo" --nao "$trabalho/$nome" >"$trabalho/saida" 2>"$trabalho/erros"
  status=$?
  if [ "$status" -eq 3 ] && [[ "$nome" == *_INVALID* || "$nome" == *_TRUNCATED* ]]; then
    if grep -q "^Erro" "$trabalho/erros" && grep -qF "$nome" "$trabalho/erros"; then
      echo "aviso: $nome não converteu: $(grep '^Erro' "$trabalho/erros")" >&2
    else
      falhar "$nome: terminou sem uma mensagem de erro que nomeie o arquivo: $(cat "$trabalho/erros")"
    fi
    continue
  fi
  if [ "$status" -ne 0 ]; then
    falhar "$nome: txt2xlsx --tipo $tipo terminou com $status: $(tail -n 3 "$trabalho/erros")"
    continue
  fi
  grep -q "Importação concluída com sucesso." "$trabalho/erros" || falhar "$nome: sem a mensagem de sucesso"
  planilha=$(tail -n 1 "$trabalho/saida")
  case "$planilha" in
    "$trabalho"/*.xlsx) ;;
    *) falhar "$nome: a planilha \"$planilha\" não está ao lado do arquivo"; continue ;;
  esac
  # openpyxl, read-only: the signed sample's workbook holds a quarter of a million cells.
  /usr/bin/python3 - "$trabalho/$nome" "$planilha" <<'EOF' || falhar "$nome: conteúdo da planilha"
import re
import sys

import openpyxl

caminho, caminho_planilha = sys.argv[1:3]
dados = open(caminho, "rb").read()


def tipo_registro(linha):
    partes = linha.split("|")
    return partes[1] if len(partes) > 1 else None


def linhas_de(texto):
    return re.split(r"\r\n|\n|\r", texto)


# The file's own encoding, decided on its text up to the closing record (a signature may follow).
if dados.startswith(b"\xef\xbb\xbf"):
    texto = dados[3:].decode("utf-8")
else:
    fim = len(dados)
    posicao = 0
    for linha in re.split(rb"(?<=\n)|(?<=\r)(?!\n)", dados):
        posicao += len(linha)
        if tipo_registro(linha.decode("latin-1").rstrip("\r\n")) == "9999":
            fim = posicao
            break
    bruto = dados[:fim]
    try:
        texto = bruto.decode("utf-8")
        if texto.isascii():
            raise UnicodeError
    except UnicodeError:
        texto = "".join(bytes([b]).decode("cp1252", errors="ignore") or chr(b) for b in bruto)
linhas = [l for l in linhas_de(texto) if l]

pasta = []
try:
    livro = openpyxl.load_workbook(caminho_planilha, read_only=True)
except Exception as erro:  # noqa: BLE001 - any reading failure is the finding
    print(f"openpyxl não leu {caminho_planilha}: {erro}", file=sys.stderr)
    sys.exit(1)
for folha in livro.worksheets:
    linhas_folha = list(folha.iter_rows(values_only=True))
    pasta.append({"name": folha.title, "rows": len(linhas_folha),
                  "texts": {v for linha in linhas_folha for v in linha if isinstance(v, str)}})

erros = []
tipos = {tipo_registro(l) for l in linhas}
for folha in pasta:
    base = re.sub(r"_\d+$", "", folha["name"])
    if base not in tipos:
        erros.append(f"planilha {folha['name']!r} sem registros desse tipo no arquivo")
if not pasta:
    erros.append("planilha sem folhas")

aberturas = sum(1 for l in linhas if tipo_registro(l) == "0000")
folha0000 = next((f for f in pasta if f["name"] == "0000"), None)
if aberturas and (folha0000 is None or folha0000["rows"] != aberturas + 1):
    erros.append(f"folha 0000 com {folha0000 and folha0000['rows']} linhas, esperadas {aberturas + 1}")

textos = set().union(*(f["texts"] for f in pasta))
acentuados = {campo for l in linhas for campo in l.split("|") if not campo.isascii()}
for campo in sorted(acentuados):
    if campo not in textos:
        erros.append(f"texto {campo!r} do arquivo ausente da planilha")
# UTF-8 read as Windows-1252 would show "Ã§" for "ç".
for valor in textos:
    if re.search("Ã[\u0080-\u00bf]", valor) and valor not in acentuados:
        erros.append(f"texto mal decodificado: {valor!r}")
for erro in erros[:20]:
    print(erro, file=sys.stderr)
print(f"{caminho.rsplit('/', 1)[-1]}: {len(pasta)} folhas, {len(acentuados)} textos acentuados conferidos", file=sys.stderr)
sys.exit(1 if erros else 0)
EOF
  convertidos=$((convertidos + 1))
done

[ "$convertidos" -gt 0 ] || falhar "nenhuma amostra convertida"
[ "$falhas" -eq 0 ] || exit 1
echo "ok: $convertidos amostras convertidas"
