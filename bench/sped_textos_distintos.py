#!/usr/bin/python3
"""An EFD ICMS-IPI text whose cells are mostly distinct texts: participants (0150) and items (0200)
with names, addresses, codes and descriptions of their own, for the benchmark's measures of the
shared strings (far more distinct texts than the writer's cache of recent ones holds).

    sped_textos_distintos.py ARQUIVO.txt [MB]    (30 MB when not given)
"""
import sys


def main():
    caminho = sys.argv[1]
    alvo = float(sys.argv[2] if len(sys.argv) > 2 else 30) * 1024 * 1024
    linhas = 0
    with open(caminho, "w", encoding="latin-1", newline="\r\n") as arquivo:
        escrever = arquivo.write
        escrever("|0000|017|0|01012024|31012024|EMPRESA DE TESTE LTDA|11222333000181||SP|110042490114|3550308|||A|0|\n")
        escrever("|0001|0|\n")
        tamanho, i = 0, 0
        while tamanho < alvo / 2:
            linha = (f"|0150|P{i:08d}|PARTICIPANTE {i} COMERCIO LTDA|01058|{10000000000000 + i * 7919:014d}||"
                     f"{i * 31:012d}|3550308||RUA {i % 5000} DE SETEMBRO|{i % 9999}|SALA {i % 700}|BAIRRO {i % 3000}|\n")
            escrever(linha)
            tamanho += len(linha)
            i += 1
        linhas += i
        j = 0
        while tamanho < alvo:
            linha = (f"|0200|ITEM{j:08d}|PRODUTO {j} MODELO {j * 13 % 100000} COR {j % 37}|{7890000000000 + j:013d}||"
                     f"UN|00|{84000000 + j % 99999:08d}||84||18,00||\n")
            escrever(linha)
            tamanho += len(linha)
            j += 1
        linhas += j
        escrever(f"|0990|{linhas + 3}|\n|9001|1|\n|9990|2|\n|9999|{linhas + 7}|\n")


if __name__ == "__main__":
    main()
