#!/usr/bin/env bash
# corvane-cli xml2xlsx on every sample document of tests/fixtures/xml with the default layout of its
# kind (the sealed Data/Config2.ini beside the program). The workbook, read back by openpyxl, must
# hold one row per item (NF-e), per note (NFS-e) or per document (CT-e), in file order, with the
# document's number and issuer and the item's values, amounts as numbers. The expected values are
# read from the XML files themselves.
# Arguments: <bin-dir> <source-dir>
set -uo pipefail
bin="$1"
fonte="$2"
cli="$bin/corvane-cli"
leitor="$fonte/tests/support/planilha_para_json.py"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0

falhar() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }

[ -s "$bin/Data/Config2.ini" ] || { echo "FALHOU: $bin/Data/Config2.ini não existe (layouts padrão não selados)" >&2; exit 1; }

for tipo in nfe cte nfse; do
  mkdir -p "$tmp/$tipo"
  cp "$fonte/tests/fixtures/xml/$tipo/"*.xml "$tmp/$tipo/"
  if ! "$cli" xml2xlsx --tipo "$tipo" --saida "$tmp" "$tmp/$tipo" >"$tmp/$tipo.out" 2>"$tmp/$tipo.err"; then
    falhar "xml2xlsx --tipo $tipo: $(cat "$tmp/$tipo.err")"
    continue
  fi
  planilha=$(cat "$tmp/$tipo.out")
  if ! /usr/bin/python3 "$leitor" "$planilha" >"$tmp/$tipo.json"; then
    falhar "openpyxl não leu $planilha"
    continue
  fi
  /usr/bin/python3 - "$tipo" "$tmp/$tipo" "$tmp/$tipo.json" <<'EOF' || falhar "conteúdo da planilha de $tipo"
import json
import os
import sys
import xml.etree.ElementTree as ET

tipo, pasta, caminho_json = sys.argv[1:4]

# Samples the default layouts do not reach: each still converts, to a single row without the
# document's values.
LACUNAS = {
    "ginfes__ConsultarNfseResposta_SOAP_escaped.xml": "resposta ABRASF escapada dentro de um envelope SOAP",
}


def local(elemento):
    return elemento.tag.rsplit("}", 1)[-1]


def filho(elemento, *caminho):
    for nome in caminho:
        if elemento is None:
            return None
        elemento = next((e for e in elemento if local(e) == nome), None)
    return elemento


def texto(elemento, *caminho):
    achado = filho(elemento, *caminho)
    return None if achado is None else achado.text


def documento(raiz, nome):
    """The document element: the root itself, or the shallowest one below it (wrapped in nfeProc or
    cteProc, or carried in an envelope or batch: the first of the batch)."""
    nivel = [raiz]
    while nivel:
        for elemento in nivel:
            if local(elemento) == nome:
                return elemento
        nivel = [f for e in nivel for f in e]
    return None


def numero(valor):
    """An amount becomes a number; a text that is no number (schema examples) stays text."""
    if valor is None:
        return None
    try:
        return float(valor)
    except ValueError:
        return valor


class Data(str):
    """A document's date or date-time, expected as a date cell: the date, and the time as written
    (the UTC offset left out), as the JSON of the workbook shows it."""

    def __new__(cls, valor):
        if valor is None:
            return None
        hora = valor[11:19] if len(valor) > 10 else ""
        return super().__new__(cls, valor[:10] + ("T" + hora if hora and hora != "00:00:00" else ""))


def esperado_nfe(raiz):
    inf = filho(documento(raiz, "NFe"), "infNFe")
    nota = {"Número": texto(inf, "ide", "nNF"), "CNPJ do Emitente": texto(inf, "emit", "CNPJ"),
            "Razão Social do Emitente": texto(inf, "emit", "xNome"),
            "Valor Total da NF-e": numero(texto(inf, "total", "ICMSTot", "vNF"))}
    linhas = []
    for ordem, det in enumerate((e for e in inf if local(e) == "det"), 1):
        linhas.append(dict(nota, **{"det": str(ordem), "Item": det.get("nItem"),
                                    "Código do Produto": texto(det, "prod", "cProd"),
                                    "Descrição do Produto": texto(det, "prod", "xProd"),
                                    "Quantidade": numero(texto(det, "prod", "qCom")),
                                    "Valor do Produto": numero(texto(det, "prod", "vProd"))}))
    return linhas


def esperado_cte(raiz):
    if local(raiz) in ("cteOSProc", "CTeOS"):
        # A CT-e OS fills its own columns; the regular CT-e's stay empty.
        inf = filho(documento(raiz, "CTeOS"), "infCte")
        return [{"Número": None, "Número (CT-e OS)": texto(inf, "ide", "nCT"),
                 "Modelo (CT-e OS)": texto(inf, "ide", "mod"),
                 "CNPJ do Emitente (CT-e OS)": texto(inf, "emit", "CNPJ"),
                 "Razão Social do Emitente (CT-e OS)": texto(inf, "emit", "xNome"),
                 "CPF do Tomador (CT-e OS)": texto(inf, "toma", "CPF"),
                 "Valor Total da Prestação (CT-e OS)": numero(texto(inf, "vPrest", "vTPrest")),
                 "Valor a Receber (CT-e OS)": numero(texto(inf, "vPrest", "vRec"))}]
    inf = filho(documento(raiz, "CTe"), "infCte")
    return [{"Número": texto(inf, "ide", "nCT"), "CNPJ do Emitente": texto(inf, "emit", "CNPJ"),
             "Razão Social do Emitente": texto(inf, "emit", "xNome"),
             "Valor Total da Prestação": numero(texto(inf, "vPrest", "vTPrest"))}]


def esperado_nfse(raiz):
    if local(raiz) == "NFSe":
        # National standard: one note, in its own columns; the ABRASF ones stay empty.
        inf = filho(raiz, "infNFSe")
        return [{"CompNfse": None, "Número da NFS-e": None, "Número da NFS-e (Nacional)": texto(inf, "nNFSe"),
                 "Data de Processamento (Nacional)": Data(texto(inf, "dhProc")),
                 "CNPJ do Emitente (Nacional)": texto(inf, "emit", "CNPJ"),
                 "Razão Social do Emitente (Nacional)": texto(inf, "emit", "xNome"),
                 "Valor do ISSQN (Nacional)": numero(texto(inf, "valores", "vISSQN")),
                 "Valor Líquido (Nacional)": numero(texto(inf, "valores", "vLiq")),
                 "Número da DPS (Nacional)": texto(inf, "DPS", "infDPS", "nDPS"),
                 "Competência (Nacional)": Data(texto(inf, "DPS", "infDPS", "dCompet"))}]
    linhas = []
    for ordem, comp in enumerate((e for e in filho(raiz, "ListaNfse") if local(e) == "CompNfse"), 1):
        inf = filho(comp, "Nfse", "InfNfse")
        linhas.append({"CompNfse": str(ordem), "Número da NFS-e": texto(inf, "Numero"),
                       "Razão Social do Prestador": texto(inf, "PrestadorServico", "RazaoSocial"),
                       "CNPJ do Prestador": texto(inf, "PrestadorServico", "IdentificacaoPrestador", "Cnpj"),
                       "Valor dos Serviços": numero(texto(inf, "Servico", "Valores", "ValorServicos"))})
    return linhas


esperar = {"nfe": esperado_nfe, "cte": esperado_cte, "nfse": esperado_nfse}[tipo]
folha = json.load(open(caminho_json, encoding="utf-8"))["sheets"]
assert [f["name"] for f in folha] == ["xml"], [f["name"] for f in folha]
folha = folha[0]
celulas = {}
for celula in folha["cells"]:
    celulas[(celula["row"], celula["column"])] = celula
colunas = {}
for coluna in range(folha["max_column"], 0, -1):
    cabecalho = celulas.get((1, coluna))
    if cabecalho:
        colunas[cabecalho["value"]] = coluna  # the first column of a repeated header wins

erros = []
linha = 2
# The import takes the files sorted by full path without regard to letter case.
for arquivo in sorted((os.path.join(pasta, n) for n in os.listdir(pasta)), key=str.lower):
    nome = os.path.basename(arquivo)
    if nome in LACUNAS:
        print(f"aviso: {nome}: o layout padrão não alcança ({LACUNAS[nome]})", file=sys.stderr)
        linha += 1
        continue
    linhas = esperar(ET.parse(arquivo).getroot())
    if not linhas:
        erros.append(f"{nome}: nenhum item no próprio XML")
    for valores in linhas:
        for cabecalho, valor in valores.items():
            if cabecalho not in colunas:
                erros.append(f"coluna {cabecalho!r} ausente")
                continue
            celula = celulas.get((linha, colunas[cabecalho]), {"value": None, "type": "empty"})
            if valor is None:
                if celula["type"] != "empty":
                    erros.append(f"{nome} linha {linha} {cabecalho}: {celula['value']!r}, esperado vazio")
            elif isinstance(valor, float):
                if celula["type"] != "number" or abs(celula["value"] - valor) > 1e-9:
                    erros.append(f"{nome} linha {linha} {cabecalho}: {celula['value']!r} ({celula['type']}), "
                                 f"esperado o número {valor}")
            elif isinstance(valor, Data):
                if celula["type"] != "date" or celula["value"] != valor:
                    erros.append(f"{nome} linha {linha} {cabecalho}: {celula['value']!r} ({celula['type']}), "
                                 f"esperada a data {valor}")
            elif celula["value"] != valor or celula["type"] != "text":
                erros.append(f"{nome} linha {linha} {cabecalho}: {celula['value']!r}, esperado {valor!r}")
        linha += 1
if folha["max_row"] != linha - 1:
    erros.append(f"{folha['max_row']} linhas na planilha, esperadas {linha - 1}")
for erro in sorted(set(erros))[:40]:
    print(erro, file=sys.stderr)
sys.exit(1 if erros else 0)
EOF
done

[ "$falhas" -eq 0 ] || exit 1
echo "ok"
