// Alembra's engine for JavaScript: element data, formula weights, amounts,
// gas laws and the console's whole dialogue, computed by the same engine as
// the console program, compiled to WebAssembly.
//
// Call init() once (it loads the wasm), then any of the functions. Texts go
// in as JavaScript strings (a session also takes a line as bytes) and come
// out as strings; numbers come as { text, value }: the text exactly as the
// console prints it ("83.800003", "3/250"), and the nearest double to it.
// Lengths and offsets into a text count the string's units (UTF-16), as
// JavaScript's own do.
import create_engine from './engine.js';

// Keep in sync with bindings.cpp.
const status = { value: 0, nothing: 1, error: 2 };
const call = { element: 0, formula: 1, amount: 2, gas_law: 3, answer: 4, elements: 5 };
const state_names = ['query', 'entry', 'menuChoice', 'nothing'];

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

let engine = null;
let starting = null;

/**
 * An error of the engine: why a call has no result, and the part of the
 * input to blame (offset and length in the string's units; both 0 where no
 * part is).
 */
export class AlembraError extends Error {
  constructor(code, message, input, offset = 0, length = 0) {
    super(message);
    this.name = 'AlembraError';
    this.code = code;
    this.input = input;
    this.offset = offset;
    this.length = length;
  }
}

// The wasm's bytes or compiled module, from whatever the caller gave.
async function wasm_source(source) {
  if (source === undefined) source = new URL('./alembra.wasm', import.meta.url);
  source = await source;
  if (source instanceof WebAssembly.Module) return source;
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) return source;
  if (typeof Response !== 'undefined' && source instanceof Response) {
    return new Uint8Array(await source.arrayBuffer());
  }
  const url = source instanceof URL ? source : new URL(String(source), globalThis.location?.href);
  if (url.protocol === 'file:') {
    // Node's fetch takes no files.
    const { readFile } = await import('node:fs/promises');
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`could not fetch ${url}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

/**
 * Loads the engine. `source` is where its wasm comes from: a URL (or its
 * text), the bytes, a Response, or a compiled WebAssembly.Module; by
 * default, alembra.wasm beside this file. Calls after the first return the
 * first one's promise.
 */
export function init(source) {
  if (starting === null) {
    starting = (async () => {
      const wasm = await wasm_source(source);
      // The module hands over its imports and waits for the instance; a
      // failure to instantiate is passed on here, since it never would be.
      let fail;
      const failed = new Promise((_, reject) => { fail = reject; });
      const module = await Promise.race([failed, create_engine({
        instantiateWasm(imports, done) {
          const made = wasm instanceof WebAssembly.Module
            ? WebAssembly.instantiate(wasm, imports).then((instance) => ({ instance, module: wasm }))
            : WebAssembly.instantiate(wasm, imports);
          made.then((r) => done(r.instance, r.module), fail);
          return {};
        },
      })]);
      const at = module._alembra_js_version();
      version = read(at, module.HEAPU8.indexOf(0, at) - at, module);
      engine = module;
    })();
    starting.catch(() => { starting = null; });
  }
  return starting;
}

function loaded() {
  if (engine === null) throw new Error('alembra: call init() first, and wait for it');
  return engine;
}

function heap() {
  return engine.HEAPU8;
}

// Writes the input for the next call: a string, encoded, or bytes.
function write_input(input) {
  const m = engine;
  if (typeof input === 'string') {
    // Room for the longest encoding first, then the size it took.
    const most = input.length * 3;
    let at = m._alembra_js_input(most);
    if (at === 0 && most > 0) return;
    const { written } = encoder.encodeInto(input, heap().subarray(at, at + most));
    m._alembra_js_input(written);
  } else {
    const at = m._alembra_js_input(input.length);
    if (at !== 0) heap().set(input, at);
  }
}

function read(at, size, m = engine) {
  return decoder.decode(m.HEAPU8.subarray(at, at + size));
}

// Byte counts of the engine, for a text given as a string: the count of
// UTF-16 units of the string that the first `bytes` bytes of its UTF-8 hold.
function units(text, bytes) {
  if (bytes <= 0) return 0;
  return decoder.decode(encoder.encode(text).subarray(0, bytes)).length;
}

function structured(which, input, option = 0) {
  const m = loaded();
  write_input(input);
  const st = m._alembra_js_call(which, option);
  const out = JSON.parse(read(m._alembra_js_output(), m._alembra_js_output_size()));
  if (st === status.error) {
    const offset = units(input, out.offset);
    throw new AlembraError(out.code, out.message, input, offset,
                           units(input, out.offset + out.length) - offset);
  }
  return st === status.nothing ? null : out;
}

function text_of(value, what) {
  if (typeof value !== 'string') throw new TypeError(`alembra: ${what} must be a string`);
  return value;
}

/**
 * The element named by its symbol or name in any letter case ("Kr",
 * "krypton") or by its atomic number (36 or "36"); null when none has it.
 */
export function element(designator) {
  if (typeof designator === 'number') {
    if (!Number.isInteger(designator)) return null;
    designator = String(designator);
  }
  return structured(call.element, text_of(designator, 'the designator'));
}

/** Every element, in the order the console searches them. */
export function elements() {
  return structured(call.elements, '');
}

const notations = { console: 0, usual: 1 };

function notation_of(options) {
  const name = options?.notation ?? 'console';
  const n = notations[name];
  if (n === undefined) throw new TypeError(`alembra: no notation '${name}' (console or usual)`);
  return n;
}

// A formula's read length in the string's units.
function in_units(f, text) {
  if (f !== null) f.readLength = units(text, f.readLength);
  return f;
}

/**
 * A formula: in the console's notation (the default; elements written apart,
 * "C6 H12 O6"), the formula at the start of the text, as far as it reads; in
 * the usual notation ({ notation: 'usual' }: "C6H12O6", "CuSO4·5H2O"), the
 * whole text. Throws an AlembraError when no formula starts the text
 * ("not_found") or it cannot be read or weighed ("invalid_input", with the
 * part to blame).
 */
export function formula(text, options) {
  text = text_of(text, 'the formula');
  const f = in_units(structured(call.formula, text, notation_of(options)), text);
  if (f === null) throw new AlembraError('not_found', `no formula in '${text}'`, text);
  return f;
}

/**
 * An amount line converted ("12 mg H2"; its formula in either notation):
 * moles, grams and litres at STP, each null where the console shows NIL.
 * Throws an AlembraError when the line is no amount ("not_found") or cannot
 * be converted ("invalid_input").
 */
export function amount(line, options) {
  line = text_of(line, 'the amount');
  const a = structured(call.amount, line, notation_of(options));
  if (a === null) throw new AlembraError('not_found', `no amount in '${line}'`, line);
  return a;
}

/**
 * Solves a gas law ("boyle", "charles", "idealgas", "combinedgas") for the
 * one quantity left out of `values` (keys as the law's quantities: p1, v1,
 * p2, v2, ...; numbers or their texts). Throws an AlembraError
 * ("invalid_input", "no_solution") when it cannot.
 */
export function solve(law, values) {
  law = text_of(law, 'the law');
  const keys = quantities[law.replace('_', '')];
  if (keys === undefined) throw new AlembraError('invalid_input', `no gas law '${law}'`, law);
  for (const k of Object.keys(values)) {
    if (!keys.includes(k)) throw new AlembraError('invalid_input', `no quantity '${k}' in ${law}`, k);
  }
  const entries = keys.map((k) => {
    const v = values[k];
    if (v === undefined || v === null) return '';
    const s = String(v);
    if (s.includes('\n')) throw new AlembraError('invalid_input', `a line break in '${k}'`, s);
    return s;
  });
  return structured(call.gas_law, [law, ...entries].join('\n'));
}

// The quantities of each law, in the order of its dialogue. Keep in sync
// with the engine's gas laws.
const quantities = {
  boyle: ['p1', 'v1', 'p2', 'v2'],
  charles: ['t1', 'v1', 't2', 'v2'],
  idealgas: ['p', 'v', 'n', 'temp'],
  combinedgas: ['t1', 'v1', 'p1', 'n1', 't2', 'v2', 'p2', 'n2'],
};

/**
 * The answer to one line typed at the console's prompt: its kind
 * ("element", "compound", "amount", "help", "command", "none"), the text the
 * console prints (without the blank line after it), and the parts behind it.
 */
export function answer(line) {
  line = text_of(line, 'the line');
  const a = structured(call.answer, line);
  in_units(a.formula, line);
  return a;
}

/** The engine's version ("0.3"), once init() has loaded it. */
export let version = '';

/**
 * The console's whole dialogue. Each call returns exactly the bytes the
 * console writes in reply (as text), up to and including its next prompt.
 */
export class Session {
  #s;

  constructor() {
    const m = loaded();
    this.#s = m._alembra_js_session_new();
    if (this.#s === 0) throw new AlembraError('out_of_memory', 'no memory for a session', '');
  }

  #reply(size) {
    return read(engine._alembra_js_session_reply(this.#s), size);
  }

  #handle() {
    if (this.#s === 0) throw new Error('alembra: the session is closed');
    return this.#s;
  }

  /** The welcome line and the first prompt. */
  start() {
    return this.#reply(engine._alembra_js_session_start(this.#handle()));
  }

  /** One line as typed (a string, or its bytes), without its line break. */
  feed(line) {
    const s = this.#handle();
    if (typeof line !== 'string' && !(line instanceof Uint8Array)) {
      throw new TypeError('alembra: a line is a string or a Uint8Array');
    }
    write_input(line);
    return this.#reply(engine._alembra_js_session_feed(s));
  }

  /** The end of the input: the session finishes. */
  finish() {
    return this.#reply(engine._alembra_js_session_finish(this.#handle()));
  }

  /** Abandons the dialogue or menu under way (Ctrl-C at the console). */
  interrupt() {
    return this.#reply(engine._alembra_js_session_interrupt(this.#handle()));
  }

  /** What the next line is read as: "query", "entry", "menuChoice" or "nothing". */
  get state() {
    return state_names[engine._alembra_js_session_state(this.#handle())];
  }

  get finished() {
    return this.state === 'nothing';
  }

  /** Frees the session's memory; it cannot be used afterwards. */
  close() {
    if (this.#s !== 0) engine._alembra_js_session_delete(this.#s);
    this.#s = 0;
  }
}
