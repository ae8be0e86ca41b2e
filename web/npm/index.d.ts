// Types of Alembra's engine for JavaScript: see index.js for what each call
// does.

/** Where init() takes the engine's wasm from. */
export type WasmSource =
  | URL
  | string
  | ArrayBuffer
  | ArrayBufferView
  | Response
  | WebAssembly.Module
  | PromiseLike<URL | string | ArrayBuffer | ArrayBufferView | Response | WebAssembly.Module>;

/**
 * Loads the engine: from `source`, or by default from alembra.wasm beside
 * the module. Every other call needs it done first.
 */
export function init(source?: WasmSource): Promise<void>;

/** The engine's version ("0.3"), once init() has loaded it. */
export let version: string;

/** Why a call has no result. */
export type ErrorCode = 'not_found' | 'invalid_input' | 'no_solution' | 'out_of_memory';

export class AlembraError extends Error {
  readonly name: 'AlembraError';
  readonly code: ErrorCode;
  /** The text the call was given. */
  readonly input: string;
  /** The part of the input to blame, in the string's units; both 0 where none is. */
  readonly offset: number;
  readonly length: number;
}

/** How a formula is written: "console" (elements apart: "C6 H12 O6"), or "usual" ("C6H12O6"). */
export type Notation = 'console' | 'usual';

export interface ReadOptions {
  /** "console" when not given. */
  readonly notation?: Notation;
}

/**
 * A number of an answer: its text exactly as the console prints it
 * ("83.800003", "3/250", "1.0000001d7"), and the nearest double to it, or
 * null where it has none in a double's range.
 */
export interface AlembraNumber {
  readonly text: string;
  readonly value: number | null;
}

export interface Element {
  readonly name: string;
  readonly symbol: string;
  readonly atomicNumber: number;
  /** g/mol */
  readonly atomicWeight: AlembraNumber;
  readonly electronegativity: AlembraNumber | null;
  /** "+/-3, 5"; empty when none are known. */
  readonly oxidationStates: string;
  /** kelvins */
  readonly boilingPoint: AlembraNumber | null;
}

/** One element of a formula: how many atoms, their mass and share of the weight. */
export interface Component {
  readonly symbol: string;
  readonly count: AlembraNumber;
  /** g/mol */
  readonly mass: AlembraNumber;
  /** Of the formula weight. */
  readonly percent: AlembraNumber;
}

export interface Formula {
  /** The formula in the console's spelling: "C6 H12 O6". */
  readonly spaced: string;
  readonly name: string | null;
  readonly description: string | null;
  /** g/mol, of the neutral formula when it has a charge. */
  readonly weight: AlembraNumber;
  /** In Hill order: "C6H12O6", and spaced: "C6 H12 O6". */
  readonly hill: string;
  readonly hillSpaced: string;
  /** The charge written with the formula ("SO4^2-": -2); 0 when none. */
  readonly charge: number;
  /** How much of the text the formula took up, in the string's units. */
  readonly readLength: number;
  /** Whether nothing but spaces follows what was read. */
  readonly readWhole: boolean;
  /** When the text was not read as written: a spelling that is ("H2 O" for "H2O"). */
  readonly suggestion: string | null;
  readonly composition: readonly Component[];
}

export interface Amount {
  /** Each null where the console shows NIL. */
  readonly moles: AlembraNumber | null;
  readonly grams: AlembraNumber | null;
  /** Of an ideal gas at 273.15 K and 101300 Pa. */
  readonly liters: AlembraNumber | null;
  /** The formula in the console's spelling. */
  readonly formula: string;
  /** When the formula was not read as written: the line respelled ("18 g H2 O"). */
  readonly suggestion: string | null;
}

export type GasLaw = 'boyle' | 'charles' | 'idealgas' | 'ideal_gas' | 'combinedgas' | 'combined_gas';

export interface GasSolution {
  /** The quantity solved for: "p2". */
  readonly key: string;
  readonly label: string;
  readonly value: AlembraNumber;
  /** The dialogue's line: "Pressure 2: 50.0". */
  readonly text: string;
}

export type AnswerKind = 'element' | 'compound' | 'amount' | 'help' | 'command' | 'none';

export interface Answer {
  readonly kind: AnswerKind;
  /** What the console prints at its prompt, without the blank line after it. */
  readonly text: string;
  readonly element: Element | null;
  readonly formula: Formula | null;
  readonly amount: Amount | null;
}

/** By symbol or name in any letter case, or atomic number; null when none. */
export function element(designator: string | number): Element | null;
export function elements(): Element[];
/** Throws an AlembraError when the text holds no formula that can be read and weighed. */
export function formula(text: string, options?: ReadOptions): Formula;
/** Throws an AlembraError when the line is no amount that can be converted. */
export function amount(line: string, options?: ReadOptions): Amount;
/**
 * Solves the law for the one quantity left out of `values` (p1, v1, p2, v2
 * for boyle; t1, v1, t2, v2 for charles; p, v, n, temp for idealgas; t1, v1,
 * p1, n1, t2, v2, p2, n2 for combinedgas). Throws an AlembraError when it
 * cannot.
 */
export function solve(law: GasLaw, values: Readonly<Record<string, number | string | null | undefined>>): GasSolution;
export function answer(line: string): Answer;

export type SessionState = 'query' | 'entry' | 'menuChoice' | 'nothing';

/** The console's whole dialogue; each call returns the console's reply. */
export class Session {
  constructor();
  start(): string;
  feed(line: string | Uint8Array): string;
  finish(): string;
  interrupt(): string;
  readonly state: SessionState;
  readonly finished: boolean;
  close(): void;
}
