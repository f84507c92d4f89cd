#!/usr/bin/python3
# Usage: /usr/bin/python3 planilha_linhas.py WORKBOOK.xlsx
# Every row of every sheet as read by openpyxl, one line each: the sheet's name, then each cell
# up to the row's last value, tab-separated, as "t:text", "n:number" (whole numbers without
# decimals, others with two), "d:YYYY-MM-DD", or nothing for an empty cell. TesteCruzamento.cpp
# writes the same lines from our own reader.
import datetime
import sys

import openpyxl


def celula(valor):
    if valor is None:
        return ""
    if isinstance(valor, datetime.datetime):
        return "d:" + valor.date().isoformat()
    if isinstance(valor, (int, float)):
        return "n:%d" % valor if float(valor).is_integer() else "n:%.2f" % valor
    return "t:" + str(valor)


pasta = openpyxl.load_workbook(sys.argv[1], read_only=True)
for folha in pasta.worksheets:
    for linha in folha.iter_rows(values_only=True):
        celulas = [celula(v) for v in linha]
        while celulas and celulas[-1] == "":
            celulas.pop()
        print("\t".join([folha.title] + celulas))
