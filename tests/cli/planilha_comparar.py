#!/usr/bin/python3
"""Compares `corvane-cli planilha` with openpyxl, cell by cell, on every workbook given.

    planilha_comparar.py CORVANE_CLI ARQUIVO.xlsx|PASTA ...

Prints each difference and a summary; exits 1 when any workbook differs or fails to read.
"""
import datetime
import pathlib
import re
import subprocess
import sys
import warnings

import openpyxl

# Parts openpyxl does not use (headers, drawings) raise warnings that say nothing about cells.
warnings.filterwarnings("ignore")


def desescapar(texto):
    saida, i = [], 0
    while i < len(texto):
        c = texto[i]
        if c == "\\" and i + 1 < len(texto):
            seguinte = texto[i + 1]
            if seguinte == "x":
                saida.append(chr(int(texto[i + 2:i + 4], 16)))
                i += 4
                continue
            saida.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}[seguinte])
            i += 2
            continue
        saida.append(c)
        i += 1
    return "".join(saida)


def celulas_corvane(cli, arquivo):
    processo = subprocess.run([cli, "planilha", str(arquivo)], capture_output=True)
    if processo.returncode != 0:
        raise RuntimeError(processo.stderr.decode("utf-8", "replace").strip())
    celulas = {}
    for linha in processo.stdout.decode("utf-8").split("\n"):
        if not linha:
            continue
        aba, referencia, tipo, valor = linha.split("\t")
        celulas[(desescapar(aba), referencia)] = (tipo, desescapar(valor))
    return celulas


def decodificar_escapes(texto):
    """The format's _xHHHH_ escapes, which Excel decodes and openpyxl leaves as written."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), texto)


def segundos_do_dia(hora):
    return hora.hour * 3600 + hora.minute * 60 + hora.second + hora.microsecond / 1e6


def esperado(valor):
    """What `planilha` must print for an openpyxl value, as (type, check of the printed text)."""
    if isinstance(valor, bool):
        return "logico", lambda t: t == ("VERDADEIRO" if valor else "FALSO")
    if isinstance(valor, (int, float)):
        return "numero", lambda t: float(t) == float(valor)
    if isinstance(valor, datetime.datetime):
        arredondado = valor + datetime.timedelta(microseconds=500000)
        arredondado = arredondado.replace(microsecond=0)
        texto = arredondado.strftime("%Y-%m-%d")
        if arredondado.time() != datetime.time(0):
            texto += arredondado.strftime(" %H:%M:%S")
        return "data", lambda t: t == texto
    if isinstance(valor, datetime.date):
        return "data", lambda t: t == valor.strftime("%Y-%m-%d")
    if isinstance(valor, datetime.time):
        # openpyxl turns any serial below 1 into a time of day, even 0 of the 1904 system, which
        # is 1 January 1904; below 1 the 1900 system has no calendar date.
        segundos = round(segundos_do_dia(valor))
        hora = "" if segundos == 0 else " %02d:%02d:%02d" % (segundos // 3600, segundos // 60 % 60, segundos % 60)

        def confere(t):
            try:
                return abs(float(t) - segundos / 86400) < 1e-6
            except ValueError:
                return t == "1904-01-01" + hora

        return ("numero", "data"), confere
    if isinstance(valor, datetime.timedelta):
        return "numero", lambda t: abs(float(t) - valor.total_seconds() / 86400) < 1e-6
    return "texto", lambda t: t == decodificar_escapes(str(valor))


def celulas_openpyxl(arquivo):
    livro = openpyxl.load_workbook(arquivo, data_only=True)
    celulas = {}
    for folha in livro.worksheets:
        # Only the cells the file holds: iter_rows() would make every cell of the used range.
        for celula in folha._cells.values():
            if celula.value is None or celula.value == "":
                continue
            celulas[(folha.title, celula.coordinate)] = celula.value
    return celulas


def comparar(cli, arquivo):
    nossas = celulas_corvane(cli, arquivo)
    deles = celulas_openpyxl(arquivo)
    diferencas = []
    for chave in sorted(set(nossas) | set(deles)):
        if chave not in deles:
            diferencas.append(f"{chave}: só o corvane lê {nossas[chave]}")
            continue
        if chave not in nossas:
            diferencas.append(f"{chave}: só o openpyxl lê {deles[chave]!r}")
            continue
        tipo, confere = esperado(deles[chave])
        nosso_tipo, nosso_valor = nossas[chave]
        if nosso_tipo not in (tipo if isinstance(tipo, tuple) else (tipo,)) or not confere(nosso_valor):
            diferencas.append(f"{chave}: corvane {nosso_tipo} {nosso_valor!r}, openpyxl {deles[chave]!r}")
    return diferencas


def main():
    cli = sys.argv[1]
    arquivos = []
    for argumento in sys.argv[2:]:
        caminho = pathlib.Path(argumento)
        arquivos += sorted(caminho.glob("*.xls*")) if caminho.is_dir() else [caminho]
    falhas = 0
    for arquivo in arquivos:
        try:
            diferencas = comparar(cli, arquivo)
        except Exception as erro:  # noqa: BLE001 - every failure is reported per file
            diferencas = [f"erro: {erro}"]
        if diferencas:
            falhas += 1
            print(f"DIFERE: {arquivo}")
            for diferenca in diferencas[:10]:
                print(f"    {diferenca}")
    print(f"{len(arquivos) - falhas} de {len(arquivos)} planilhas iguais")
    return 1 if falhas or not arquivos else 0


if __name__ == "__main__":
    sys.exit(main())
