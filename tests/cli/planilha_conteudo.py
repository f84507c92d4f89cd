#!/usr/bin/python3
"""What a workbook shows, one line per cell holding a value or a format, read by openpyxl: value and
its type, number format, bold, font size and alignment; per sheet its frozen pane and filter.

    planilha_conteudo.py PLANILHA.xlsx
"""
import sys
import warnings

import openpyxl

warnings.filterwarnings("ignore")

livro = openpyxl.load_workbook(sys.argv[1])
saida = []
for folha in livro.worksheets:
    saida.append(f"# {folha.title}\t{folha.freeze_panes}\t{folha.auto_filter.ref}")
    for celula in folha._cells.values():
        if celula.value is None and not celula.has_style:
            continue
        fonte, alinhamento = celula.font, celula.alignment
        saida.append(f"{celula.coordinate}\t{celula.data_type}\t{celula.value!r}\t{celula.number_format}\t"
                     f"{fonte.b}\t{fonte.sz}\t{alinhamento.horizontal}")
sys.stdout.write("\n".join(saida) + "\n")
