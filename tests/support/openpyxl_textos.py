"""openpyxl reads the shared strings with their _xHHHH_ escapes as written, except that it drops
every "x005F_" (the escape of "_"), which leaves "_x005F_x0041_" as "_x0041_", read later as "A".
Imported before a workbook is loaded, it keeps those texts exactly as written, so that shared and
inline texts are decoded the one same way (openpyxl.utils.escape.unescape) by the caller."""
import openpyxl.reader.excel
from openpyxl.cell.text import Text
from openpyxl.xml.constants import SHEET_MAIN_NS
from openpyxl.xml.functions import iterparse


def _textos_como_escritos(fonte):
    textos = []
    for _, no in iterparse(fonte):
        if no.tag == "{%s}si" % SHEET_MAIN_NS:
            textos.append(Text.from_tree(no).content)
            no.clear()
    return textos


openpyxl.reader.excel.read_string_table = _textos_como_escritos
