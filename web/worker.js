// The page's engine, in a worker of its own, so that no line, however long
// it takes, holds up the page: one session of the package, fed the lines the
// page sends, in order.
//
// The page sends:
//   { op: 'init', wasm }      the compiled module (or its URL); answered
//                              { op: 'ready', reply } with the welcome line
//   { op: 'feed', id, items, details }
//                              lines in order, each { typed } (a string),
//                              { bytes } (a Uint8Array) or { end: true } (the
//                              end of the input); answered by one or more
//                              { op: 'replies', id, results, done } with a
//                              result per item, in order, until done
//   { op: 'interrupt' }       answered { op: 'interrupted', reply, state }
// A result is { reply, state, answer? }: the console's bytes, the session's
// state after them, and, when `details` asks and the line was a query, the
// answer's parts (for the hint and the composition). Whatever the engine
// throws on its own (memory exhausted, a fault) is left to end the worker:
// the page starts a new one.
import { init, Session, answer, element, formula } from './alembra/index.js';

let session = null;

// Replies are sent at least this often while a long batch is answered, so
// that the page can show how far it has got, and in messages of at most so
// many, so that the page lays out each in a short task of its own.
const report_ms = 50;
const report_results = 1000;

function feed({ id, items, details }) {
  let results = [];
  let reported = performance.now();
  for (const item of items) {
    if (session.finished) break;
    const before = session.state;
    let reply;
    if (item.end) {
      reply = session.finish();
    } else {
      reply = session.feed(item.bytes !== undefined ? item.bytes : item.typed);
    }
    const result = { reply, state: session.state };
    if (details && before === 'query' && item.typed !== undefined) {
      result.answer = parts_of(item.typed);
    }
    results.push(result);
    const now = performance.now();
    if (now - reported >= report_ms || results.length >= report_results) {
      self.postMessage({ op: 'replies', id, results, done: false });
      results = [];
      reported = now;
    }
  }
  self.postMessage({ op: 'replies', id, results, done: true, state: session.state });
}

// What the page shows beside an answer: its kind and text, the formula read,
// and the hint, when the line's formula was read otherwise than a chemist
// would write it: what was read, and a spelling of the whole line that is
// read as meant.
function parts_of(line) {
  // A line this long gets neither a hint nor a table: neither would help,
  // and working them out would add to the time the page waits.
  if (line.length > 1000) return null;
  const a = answer(line);
  return { kind: a.kind, text: a.text, formula: a.formula, amount: a.amount, hint: hint_of(line, a) };
}

// The name of a formula's one element ("cobalt" for Co2), or ''.
function element_name(f) {
  const rows = f.composition || [];
  if (rows.length !== 1) return '';
  const e = element(rows[0].symbol);
  return e ? e.name.toLowerCase() : '';
}

function hint_of(line, a) {
  const f = a.formula;
  if (a.kind === 'compound' && f && f.suggestion) {
    // Read in part ("H2O" as H2), or whole with a letter's case folded
    // ("CO2" as Co2, cobalt).
    if (!f.readWhole) return { read: line.slice(0, f.readLength), suggestion: f.suggestion };
    return { read: f.spaced, why: f.name || element_name(f), suggestion: f.suggestion };
  }
  if (a.kind === 'none') {
    // No answer: a formula as chemists write it ("NaCl") gets its spelling.
    try {
      const usual = formula(line.trim(), { notation: 'usual' });
      return { read: '', suggestion: usual.spaced };
    } catch (e) {
      return null;
    }
  }
  const m = a.amount;
  if (a.kind === 'amount' && m && m.suggestion) {
    // The suggestion is the whole line, its formula respelled; what was read
    // is the amount and its unit before the formula read.
    const head = /^\s*\S+\s+\S+\s+/.exec(line);
    return { read: (head === null ? '' : head[0]) + m.formula, suggestion: m.suggestion };
  }
  return null;
}

self.onmessage = async (event) => {
  const m = event.data;
  if (m.op === 'init') {
    try {
      await init(m.wasm);
    } catch (e) {
      self.postMessage({ op: 'failed', why: String(e && e.message ? e.message : e) });
      return;
    }
    session = new Session();
    self.postMessage({ op: 'ready', reply: session.start() });
  } else if (m.op === 'feed') {
    feed(m);
  } else if (m.op === 'interrupt') {
    self.postMessage({ op: 'interrupted', reply: session.interrupt(), state: session.state });
  }
};
