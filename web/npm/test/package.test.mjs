// The package as its users get it: installed from the packed tarball into a
// project of its own, imported by name, run by Node's test runner.
//
// ALEMBRA_TRANSCRIPTS names the folder of the console's transcripts, which a
// session of the package must answer byte for byte alike; ALEMBRA_README the
// project's README, whose example for Node must run as written.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';

import * as alembra from 'alembra';

const run = promisify(execFile);

await alembra.init();

test('init takes the wasm from a URL, its text, bytes, a Response or a compiled module', async () => {
  const wasm = 'new URL(import.meta.resolve("alembra/alembra.wasm"))';
  const sources = {
    default: '',
    url: wasm,
    'url text': `${wasm}.href`,
    bytes: `readFileSync(${wasm})`,
    'array buffer': `new Uint8Array(readFileSync(${wasm})).buffer`,
    response: `new Response(readFileSync(${wasm}))`,
    module: `await WebAssembly.compile(readFileSync(${wasm}))`,
    promise: `Promise.resolve(readFileSync(${wasm}))`,
  };
  await Promise.all(Object.entries(sources).map(async ([kind, source]) => {
    const script = `import { readFileSync } from 'node:fs';
      import { init, element, version } from 'alembra';
      await init(${source});
      console.log(version, element('Kr').name);`;
    const { stdout } = await run(process.execPath, ['--input-type=module', '-e', script]);
    assert.equal(stdout, '0.3 Krypton\n', kind);
  }));
});

test('init fails on what is no wasm, and can be called again', async () => {
  const script = `import { init, element } from 'alembra';
    await init(new Uint8Array([1, 2, 3])).then(() => console.log('loaded'), (e) => console.log('failed'));
    await init();
    console.log(element('Kr').name);`;
  const { stdout } = await run(process.execPath, ['--input-type=module', '-e', script]);
  assert.equal(stdout, 'failed\nKrypton\n');
});

test('elements by symbol, name or atomic number; null for none', () => {
  for (const designator of ['Kr', 'kr', 'KRYPTON', 36, '36']) {
    const e = alembra.element(designator);
    assert.equal(e?.symbol, 'Kr', String(designator));
  }
  const kr = alembra.element('Kr');
  assert.deepEqual(kr.atomicWeight, { text: '83.800003', value: 83.800003 });
  assert.equal(kr.atomicNumber, 36);
  for (const designator of ['Xx', '', 0, 113, 1.5, '3 6', 'Kr\0']) {
    assert.equal(alembra.element(designator), null, JSON.stringify(designator));
  }
  assert.equal(alembra.elements().length, 112);
  assert.throws(() => alembra.element({}), TypeError);
});

test('formulas: weight, name, what was read, and a spelling when read in part', () => {
  const glucose = alembra.formula('C6 H12 O6');
  assert.equal(glucose.spaced, 'C6 H12 O6');
  assert.equal(glucose.name, 'glucose');
  assert.deepEqual(glucose.weight, { text: '180.15768', value: 180.15768 });
  assert.equal(glucose.readWhole, true);
  const water = alembra.formula('H2O');
  assert.deepEqual([water.spaced, water.readLength, water.readWhole, water.suggestion],
                   ['H2', 2, false, 'H2 O']);
});

test('formulas in the usual notation: spelling, weight, charge, Hill order and composition', () => {
  const cases = [
    // text, spaced, weight, charge, Hill, Hill spaced
    ['H2O', 'H2 O', '18.01528', 0, 'H2O', 'H2 O'],
    ['NaCl', 'Na Cl', '58.442474', 0, 'ClNa', 'Cl Na'],
    ['CuSO4·5H2O', 'Cu S O4 (H2 O)5', '249.686', 0, 'CuH10O9S', 'Cu H10 O9 S'],
    ['H₂O', 'H2 O', '18.01528', 0, 'H2O', 'H2 O'],
    ['SO4^2-', 'S O4', '96.063599', -2, undefined, undefined],
  ];
  for (const [text, spaced, weight, charge, hill, hill_spaced] of cases) {
    const f = alembra.formula(text, { notation: 'usual' });
    assert.deepEqual([f.spaced, f.weight.text, f.charge], [spaced, weight, charge], text);
    if (hill !== undefined) assert.deepEqual([f.hill, f.hillSpaced], [hill, hill_spaced], text);
    // The same weight as the console's answer for the spaced spelling.
    assert.equal(alembra.formula(spaced).weight.text, weight, text);
  }
  const water = alembra.formula('H2O', { notation: 'usual' }).composition;
  assert.deepEqual(water.map((c) => [c.symbol, c.count.text, c.mass.text, c.percent.text]),
                   [['H', '2', '2.0158801', '11.189836'], ['O', '1', '15.9994', '88.810165']]);
  const salt = alembra.amount('18 g H2O', { notation: 'usual' });
  assert.deepEqual([salt.formula, salt.moles.text], ['H2 O', '0.99915183']);
  assert.throws(() => alembra.formula('H2O', { notation: 'chemists' }), TypeError);
});

test('errors point at the part to blame, in the string\'s units', () => {
  const cases = [
    // text, notation, code, offset, length
    ['H2 Xx', 'console', 'invalid_input', 3, 2],
    ['H₂Xx', 'usual', 'invalid_input', 2, 2],
    ['(H2O', 'usual', 'invalid_input', 0, 1],
    ['co2', 'usual', 'invalid_input', 0, 2],
    ['é', 'usual', 'invalid_input', 0, 1],
  ];
  for (const [text, notation, code, offset, length] of cases) {
    assert.throws(() => alembra.formula(text, { notation }), (e) => {
      assert.ok(e instanceof alembra.AlembraError, text);
      assert.deepEqual([e.code, e.offset, e.length, e.input], [code, offset, length, text], text);
      return true;
    });
  }
});

test('formula and amount errors are AlembraErrors with a code', () => {
  const cases = [
    [() => alembra.formula('H2 Xx'), 'invalid_input'],
    [() => alembra.formula(''), 'not_found'],
    [() => alembra.amount('Kr'), 'not_found'],
    [() => alembra.solve('boyle', { p1: 100, v1: 2 }), 'invalid_input'],
    [() => alembra.solve('boyle', { p1: 100, v1: 2, p2: 3, v2: 4 }), 'invalid_input'],
    [() => alembra.solve('boyle', { p1: 100, v1: 2, p3: 4 }), 'invalid_input'],
    [() => alembra.solve('hooke', { p1: 1 }), 'invalid_input'],
    [() => alembra.solve('boyle', { p1: '1\n2', v1: 2, v2: 4 }), 'invalid_input'],
  ];
  for (const [call, code] of cases) {
    assert.throws(call, (e) => e instanceof alembra.AlembraError && e.code === code &&
                  e.message.length > 0, call.toString());
  }
});

test('amounts and gas laws', () => {
  const a = alembra.amount('12 mg H2');
  assert.deepEqual([a.moles.text, a.grams.text, a.grams.value, a.liters.text, a.formula],
                   ['0.005952735', '3/250', 0.012, '0.1334575', 'H2']);
  assert.equal(alembra.amount('12 furlong H2').grams, null);
  const solved = [
    ['boyle', { p1: 100, v1: 2, v2: 4 }, 'Pressure 2: 50.0'],
    ['charles', { t1: '300', v1: '2', t2: '150' }, 'Volume 2: 1.0'],
    ['ideal_gas', { p: 101.3, v: 22.4, temp: 273.15 }, undefined],
  ];
  for (const [law, values, text] of solved) {
    const s = alembra.solve(law, values);
    if (text !== undefined) assert.equal(s.text, text, law);
    assert.equal(typeof s.value.value, 'number', law);
  }
});

test('the answer to a line and the parts behind it', () => {
  const cases = [
    ['Kr', 'element', (a) => a.element.symbol === 'Kr'],
    ['C H4', 'compound', (a) => a.formula.spaced === 'C H4'],
    ['12 mg H2', 'amount', (a) => a.amount.formula === 'H2'],
    ['help', 'help', (a) => a.text.length > 100],
    ['boyle', 'command', (a) => a.text === ''],
    ['<b>', 'none', (a) => a.text === 'Error: bad query. Have you read the manual?'],
  ];
  for (const [line, kind, check] of cases) {
    const a = alembra.answer(line);
    assert.equal(a.kind, kind, line);
    assert.ok(check(a), line);
  }
});

// The console's lines of a transcript: split at each line feed, a carriage
// return just before it dropped; a last line without a line break is a line.
function console_lines(bytes) {
  const lines = [];
  let from = 0;
  while (from < bytes.length) {
    let to = bytes.indexOf(10, from);
    const next = to < 0 ? bytes.length : to + 1;
    if (to < 0) to = bytes.length;
    else if (to > from && bytes[to - 1] === 13) to -= 1;
    lines.push(bytes.subarray(from, to));
    from = next;
  }
  return lines;
}

test('a session answers every transcript as the console does', { skip: !process.env.ALEMBRA_TRANSCRIPTS }, () => {
  const folder = process.env.ALEMBRA_TRANSCRIPTS;
  const decoder = new TextDecoder();
  const names = readdirSync(folder).filter((name) => name.endsWith('.in'));
  assert.ok(names.length > 0);
  for (const name of names) {
    const input = new Uint8Array(readFileSync(join(folder, name)));
    const expected = decoder.decode(readFileSync(join(folder, name.replace(/\.in$/, '.out'))));
    const session = new alembra.Session();
    let got = session.start();
    for (const line of console_lines(input)) {
      if (session.finished) break;
      got += session.feed(line);
    }
    if (!session.finished) got += session.finish();
    session.close();
    assert.equal(got, expected, name);
  }
});

test('a session: dialogue states, Ctrl-C, the end, and no use after close', () => {
  const s = new alembra.Session();
  assert.match(s.start(), /^Welcome to Alembra 0\.3\./);
  assert.equal(s.state, 'query');
  s.feed('boyle');
  assert.equal(s.state, 'entry');
  assert.equal(s.interrupt(), '\n> ');
  assert.equal(s.state, 'query');
  s.feed('law');
  assert.equal(s.state, 'menuChoice');
  s.feed('quit');
  s.feed('');
  assert.equal(s.finished, false);
  s.finish();
  assert.equal(s.finished, true);
  assert.throws(() => s.feed(42), TypeError);
  s.close();
  assert.throws(() => s.feed('Kr'), /closed/);
});

test('long and strange lines are answered, not fatal', () => {
  const s = new alembra.Session();
  s.start();
  const lines = ['H'.repeat(5 * 1024 * 1024), '(' .repeat(100000), '\0', '\u{1F600}', 'é'];
  for (const line of lines) assert.equal(typeof s.feed(line), 'string');
  assert.ok(s.feed('Kr').startsWith('Krypton (Kr)'));
  s.close();
});

test('the README\'s example for Node runs as written and prints what it says',
     { skip: !process.env.ALEMBRA_README }, async () => {
  const readme = readFileSync(process.env.ALEMBRA_README, 'utf8');
  const block = /```js\n([\s\S]*?)```/.exec(readme.slice(readme.indexOf('In Node:')));
  assert.ok(block, 'the README has an example for Node');
  const code = block[1];
  // Each console.log with a comment after it prints the comment's text.
  const said = code.split('\n').filter((l) => l.startsWith('console.log(') && l.includes('// '))
    .map((l) => l.slice(l.indexOf('// ') + 3).trim());
  assert.ok(said.length >= 4);
  const { stdout } = await run(process.execPath, ['--input-type=module', '-e', code]);
  const printed = stdout.split('\n');
  for (const text of said) assert.ok(printed.includes(text), `${text} in ${stdout}`);
});
