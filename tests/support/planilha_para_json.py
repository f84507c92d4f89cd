#!/usr/bin/python3
# Usage: /usr/bin/python3 planilha_para_json.py WORKBOOK.xlsx [--max-linhas N] [--vazias]
#
# Dumps a workbook as JSON on stdout, read by openpyxl (an independent reader for the tests):
#   {"sheets": [{"name", "max_row", "max_column", "frozen" ("A2" or null), "auto_filter" ("A1:E9"
#   or null), "ignored_errors" ([{"sqref", "number_stored_as_text"}]), "column_widths" ({"A": 12.5}),
#   "cells": [{"ref", "row", "column", "value", "type", "number_format", "bold", "size",
#   "horizontal"}]}]}
# Sheets come in workbook order. "type" is "date" (value "YYYY-MM-DD", or "YYYY-MM-DDTHH:MM:SS"
# when the cell holds a time of day), "number", "text", "bool" or "empty". Texts are shown as a
# spreadsheet shows them: the file format's _xHHHH_ escapes are decoded. Cells without a value
# are left out unless --vazias is given; --max-linhas keeps only the first N rows of each sheet.
# Exit status 2 with a message on stderr when the file cannot be read.
import datetime
import json
import re
import sys
import zipfile

import openpyxl
from openpyxl.utils.escape import unescape

import openpyxl_textos  # noqa: F401 - shared strings as written, decoded once below


def tipo_e_valor(valor):
    if valor is None:
        return "empty", None
    if isinstance(valor, bool):
        return "bool", valor
    if isinstance(valor, datetime.datetime):
        if valor.time() == datetime.time(0, 0):
            return "date", valor.date().isoformat()
        return "date", valor.isoformat()
    if isinstance(valor, datetime.date):
        return "date", valor.isoformat()
    if isinstance(valor, datetime.time):
        return "date", valor.isoformat()
    if isinstance(valor, (int, float)):
        return "number", valor
    return "text", unescape(str(valor))


def erros_ignorados(caminho, planilhas_xml):
    # openpyxl drops <ignoredErrors>: read it from the sheet parts themselves.
    resultado = {}
    with zipfile.ZipFile(caminho) as pacote:
        for nome, parte in planilhas_xml.items():
            try:
                texto = pacote.read(parte).decode("utf-8")
            except KeyError:
                continue
            lista = []
            for elemento in re.findall(r"<ignoredError\b[^>]*>", texto):
                sqref = re.search(r'sqref="([^"]*)"', elemento)
                lista.append({
                    "sqref": sqref.group(1) if sqref else None,
                    "number_stored_as_text": bool(re.search(r'numberStoredAsText="(1|true)"', elemento)),
                })
            resultado[nome] = lista
    return resultado


def partes_das_planilhas(caminho):
    # Sheet name -> part name inside the package, following the workbook's relationships.
    with zipfile.ZipFile(caminho) as pacote:
        livro = pacote.read("xl/workbook.xml").decode("utf-8")
        rels = pacote.read("xl/_rels/workbook.xml.rels").decode("utf-8")
    alvos = {}
    for rel in re.findall(r"<Relationship\b[^>]*>", rels):
        ident = re.search(r'Id="([^"]*)"', rel)
        alvo = re.search(r'Target="([^"]*)"', rel)
        if ident and alvo:
            destino = alvo.group(1)
            destino = destino[1:] if destino.startswith("/") else "xl/" + destino
            alvos[ident.group(1)] = destino
    partes = {}
    for folha in re.findall(r"<(?:\w+:)?sheet\b[^>]*>", livro):
        nome = re.search(r'name="([^"]*)"', folha)
        ident = re.search(r'\w+:id="([^"]*)"', folha)
        if nome and ident and ident.group(1) in alvos:
            texto = nome.group(1).replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">")
            texto = texto.replace("&quot;", '"').replace("&apos;", "'")
            partes[texto] = alvos[ident.group(1)]
    return partes


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("uso: planilha_para_json.py PLANILHA.xlsx [--max-linhas N] [--vazias]\n")
        return 2
    caminho = argv[1]
    max_linhas = None
    vazias = "--vazias" in argv
    if "--max-linhas" in argv:
        max_linhas = int(argv[argv.index("--max-linhas") + 1])
    try:
        livro = openpyxl.load_workbook(caminho)
        ignorados = erros_ignorados(caminho, partes_das_planilhas(caminho))
    except Exception as erro:  # noqa: BLE001 - report any reading failure the same way
        sys.stderr.write("não foi possível ler %s: %s\n" % (caminho, erro))
        return 2

    planilhas = []
    for folha in livro.worksheets:
        celulas = []
        for linha in folha.iter_rows(max_row=max_linhas):
            for celula in linha:
                tipo, valor = tipo_e_valor(celula.value)
                if tipo == "empty" and not vazias:
                    continue
                celulas.append({
                    "ref": celula.coordinate,
                    "row": celula.row,
                    "column": celula.column,
                    "value": valor,
                    "type": tipo,
                    "number_format": celula.number_format,
                    "bold": bool(celula.font.b),
                    "size": float(celula.font.sz) if celula.font.sz is not None else None,
                    "horizontal": celula.alignment.horizontal,
                })
        larguras = {}
        for letra, dimensao in folha.column_dimensions.items():
            if dimensao.customWidth and dimensao.width:
                # A <col> element may span several columns; openpyxl keys it by its first one.
                for indice in range(dimensao.min or 0, (dimensao.max or 0) + 1):
                    if indice:
                        larguras[openpyxl.utils.get_column_letter(indice)] = dimensao.width
                if not dimensao.min:
                    larguras[letra] = dimensao.width
        planilhas.append({
            "name": folha.title,
            "max_row": folha.max_row,
            "max_column": folha.max_column,
            "frozen": folha.freeze_panes,
            "auto_filter": folha.auto_filter.ref,
            "ignored_errors": ignorados.get(folha.title, []),
            "column_widths": larguras,
            "cells": celulas,
        })
    json.dump({"sheets": planilhas}, sys.stdout, ensure_ascii=False, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
