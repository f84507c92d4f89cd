#!/usr/bin/env node
// Lists a workbook's cells as exceljs reads them, in the line format of `corvane-cli planilha`:
// sheet, reference, type (texto, numero, data, logico) and value, tab-separated, one line per cell
// holding a value, sheets and rows in order.
//   node listar.js completo|fluxo ARQUIVO.xlsx
// "completo" is the reader that loads the whole workbook, "fluxo" the streaming reader.
'use strict';
const ExcelJS = require('exceljs');

function escapar(texto) {
  let saida = '';
  for (const c of texto) {
    const codigo = c.codePointAt(0);
    if (c === '\t') saida += '\\t';
    else if (c === '\n') saida += '\\n';
    else if (c === '\r') saida += '\\r';
    else if (c === '\\') saida += '\\\\';
    else if (codigo < 0x20 || codigo === 0x7f) saida += '\\x' + codigo.toString(16).toUpperCase().padStart(2, '0');
    else saida += c;
  }
  return saida;
}

function dois(n) {
  return String(n).padStart(2, '0');
}

function textoData(data) {
  // exceljs gives the serial as a UTC instant; rounded to the second as the listing is.
  const arredondada = new Date(Math.round(data.getTime() / 1000) * 1000);
  let texto = `${String(arredondada.getUTCFullYear()).padStart(4, '0')}-${dois(arredondada.getUTCMonth() + 1)}-` +
              `${dois(arredondada.getUTCDate())}`;
  const segundos = arredondada.getUTCHours() * 3600 + arredondada.getUTCMinutes() * 60 + arredondada.getUTCSeconds();
  if (segundos !== 0)
    texto += ` ${dois(arredondada.getUTCHours())}:${dois(arredondada.getUTCMinutes())}:${dois(arredondada.getUTCSeconds())}`;
  return texto;
}

// [type, value text] of a cell's value, or null when it holds none.
function tipado(valor) {
  if (valor === null || valor === undefined || valor === '') return null;
  if (typeof valor === 'string') return ['texto', escapar(valor)];
  if (typeof valor === 'number') return ['numero', String(valor)];
  if (typeof valor === 'boolean') return ['logico', valor ? 'VERDADEIRO' : 'FALSO'];
  if (valor instanceof Date) return ['data', textoData(valor)];
  if (valor.richText) return tipado(valor.richText.map((parte) => parte.text).join(''));
  if ('result' in valor) return tipado(valor.result);
  if ('error' in valor) return ['texto', escapar(String(valor.error))];
  throw new Error(`valor de célula desconhecido: ${JSON.stringify(valor)}`);
}

function saida() {
  const partes = [];
  let tamanho = 0;
  return {
    linha(texto) {
      partes.push(texto);
      tamanho += texto.length;
      if (tamanho > 1 << 20) this.despejar();
    },
    despejar() {
      if (partes.length) process.stdout.write(partes.join(''));
      partes.length = 0;
      tamanho = 0;
    },
  };
}

function listarLinha(out, aba, linha) {
  linha.eachCell({includeEmpty: false}, (celula) => {
    const valor = tipado(celula.value);
    if (valor) out.linha(`${aba}\t${celula.address}\t${valor[0]}\t${valor[1]}\n`);
  });
}

async function completo(arquivo, out) {
  const livro = new ExcelJS.Workbook();
  await livro.xlsx.readFile(arquivo);
  for (const folha of livro.worksheets) {
    const aba = escapar(folha.name);
    folha.eachRow({includeEmpty: false}, (linha) => listarLinha(out, aba, linha));
  }
}

async function fluxo(arquivo, out) {
  const leitor = new ExcelJS.stream.xlsx.WorkbookReader(arquivo, {
    sharedStrings: 'cache', styles: 'cache', hyperlinks: 'ignore', worksheets: 'emit', entries: 'emit',
  });
  for await (const folha of leitor) {
    const aba = escapar(folha.name);
    for await (const linha of folha) listarLinha(out, aba, linha);
  }
}

async function main() {
  const [modo, arquivo] = process.argv.slice(2);
  const leitores = {completo, fluxo};
  if (!leitores[modo] || !arquivo) {
    process.stderr.write('uso: node listar.js completo|fluxo ARQUIVO.xlsx\n');
    process.exit(2);
  }
  const out = saida();
  await leitores[modo](arquivo, out);
  out.despejar();
}

main().catch((erro) => {
  process.stderr.write(`exceljs: ${erro.stack || erro}\n`);
  process.exit(1);
});
