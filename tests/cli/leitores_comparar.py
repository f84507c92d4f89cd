#!/usr/bin/python3
"""Helpers of the reader-compatibility test (leitores.sh), in the line format of `corvane-cli planilha`.

    leitores_comparar.py listar ARQUIVO.xlsx           cells as openpyxl reads them
    leitores_comparar.py filtros ARQUIVO.xlsx          sheets that hold an autofilter, one a line
    leitores_comparar.py comparar NOSSA DELES ROTULO   two listings cell by cell (reference, type, value)

comparar exits 1 naming the first differences when the listings differ.
"""
import datetime
import filecmp
import pathlib
import re
import sys
import warnings
import xml.etree.ElementTree as ET
import zipfile

warnings.filterwarnings("ignore")


def escapar(texto):
    saida = []
    for c in texto:
        if c in "\t\n\r\\":
            saida.append({"\t": "\\t", "\n": "\\n", "\r": "\\r", "\\": "\\\\"}[c])
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            saida.append("\\x%02X" % ord(c))
        else:
            saida.append(c)
    return "".join(saida)


def texto_data(valor):
    if isinstance(valor, datetime.datetime):
        valor = (valor + datetime.timedelta(microseconds=500000)).replace(microsecond=0)
        texto = valor.strftime("%Y-%m-%d")
        if valor.time() != datetime.time(0):
            texto += valor.strftime(" %H:%M:%S")
        return texto
    return valor.strftime("%Y-%m-%d")


def tipado(valor):
    if valor is None or valor == "":
        return None
    if isinstance(valor, bool):
        return "logico", "VERDADEIRO" if valor else "FALSO"
    if isinstance(valor, (int, float)):
        return "numero", repr(valor)
    if isinstance(valor, (datetime.datetime, datetime.date)):
        return "data", texto_data(valor)
    # The format's _xHHHH_ escapes, as written (see openpyxl_textos).
    texto = re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), str(valor))
    return "texto", escapar(texto)


def listar(arquivo):
    import openpyxl

    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
    import openpyxl_textos  # noqa: F401 - shared strings as written, decoded once in tipado()

    livro = openpyxl.load_workbook(arquivo, read_only=True, data_only=True)
    saida = sys.stdout
    for folha in livro.worksheets:
        aba = escapar(folha.title)
        for linha in folha.iter_rows():
            for celula in linha:
                valor = tipado(getattr(celula, "value", None))
                if valor:
                    saida.write(f"{aba}\t{celula.coordinate}\t{valor[0]}\t{valor[1]}\n")


def filtros(arquivo):
    """Sheet names whose part holds an autoFilter: read from the package, the parts streamed."""
    principal = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    relacao = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
    with zipfile.ZipFile(arquivo) as pacote:
        livro = ET.fromstring(pacote.read("xl/workbook.xml"))
        relacoes = ET.fromstring(pacote.read("xl/_rels/workbook.xml.rels"))
        alvos = {r.get("Id"): r.get("Target") for r in relacoes}
        for folha in livro.iter(principal + "sheet"):
            alvo = alvos[folha.get(relacao)].lstrip("/")
            parte = alvo if alvo.startswith("xl/") else "xl/" + alvo
            anterior = b""
            with pacote.open(parte) as fluxo:
                while bloco := fluxo.read(1 << 20):
                    if re.search(rb"<(\w+:)?autoFilter\b", anterior[-64:] + bloco):
                        print(folha.get("name"))
                        break
                    anterior = bloco


def linhas(caminho):
    with open(caminho, encoding="utf-8") as arquivo:
        for linha in arquivo:
            aba, referencia, tipo, valor = linha.rstrip("\n").split("\t")
            if tipo == "data" and valor.endswith(" 00:00:00"):
                valor = valor[:-9]
            yield (aba, referencia), tipo, valor


def iguais(tipo, a, b):
    if tipo == "numero":
        return float(a) == float(b)
    return a == b


def comparar(nossa, deles, rotulo):
    # The same bytes need no reading line by line (millions of cells).
    if filecmp.cmp(nossa, deles, shallow=False):
        total = 0
        with open(nossa, "rb") as arquivo:
            while bloco := arquivo.read(1 << 20):
                total += bloco.count(b"\n")
        print(f"ok ({rotulo}): {total} células iguais")
        return 0
    diferencas, total = [], 0
    fim = object()
    fluxo_nosso, fluxo_deles = linhas(nossa), linhas(deles)
    while True:
        a, b = next(fluxo_nosso, fim), next(fluxo_deles, fim)
        if a is fim and b is fim:
            break
        total += 1
        if a is fim or b is fim or a[0] != b[0]:
            diferencas.append(f"célula {a[0] if a is not fim else '-'} do corvane, {b[0] if b is not fim else '-'} "
                              f"do {rotulo}: células fora do lugar ou faltando")
            break
        if a[1] != b[1] or not iguais(a[1], a[2], b[2]):
            diferencas.append(f"{a[0]}: corvane {a[1]} {a[2]!r}, {rotulo} {b[1]} {b[2]!r}")
            if len(diferencas) >= 10:
                break
    if diferencas:
        print(f"DIFERE ({rotulo}): {deles}")
        for diferenca in diferencas:
            print(f"    {diferenca}")
        return 1
    print(f"ok ({rotulo}): {total} células iguais")
    return 0


def main():
    comando = sys.argv[1]
    if comando == "listar":
        listar(sys.argv[2])
        return 0
    if comando == "filtros":
        filtros(sys.argv[2])
        return 0
    return comparar(*sys.argv[2:5])


if __name__ == "__main__":
    sys.exit(main())
