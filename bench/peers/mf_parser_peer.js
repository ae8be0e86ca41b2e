#!/usr/bin/env node
// The npm peer of the data benchmark: the same table weighed with the npm
// package mf-parser, row by row, written again with the weight appended
// (empty, with the error, where a formula does not read), as alembra-batch
// --tsv does. Its weights are today's, so they differ from Alembra's in the
// last digits: compare speed, not digits.
//
//   node mf_parser_peer.js < TABLE.tsv > OUT.tsv
'use strict';
const { MF } = require('mf-parser');
const readline = require('readline');

const out = [];
let size = 0;
function write(text) {
  out.push(text);
  size += text.length;
  if (size > 1 << 16) {
    process.stdout.write(out.join(''));
    out.length = 0;
    size = 0;
  }
}

let header = true;
readline.createInterface({ input: process.stdin, crlfDelay: Infinity })
  .on('line', (row) => {
    if (header) {
      header = false;
      write(row + '\tweight\terror\n');
      return;
    }
    const tab = row.indexOf('\t');
    const formula = tab < 0 ? '' : row.slice(tab + 1).split('\t')[0];
    let weight = '';
    let error = '';
    try {
      weight = new MF(formula).getInfo().mass.toPrecision(8);
    } catch (e) {
      error = String(e.message).replace(/[\t\n]/g, ' ');
    }
    write(row + '\t' + weight + '\t' + error + '\n');
  })
  .on('close', () => process.stdout.write(out.join('')));
