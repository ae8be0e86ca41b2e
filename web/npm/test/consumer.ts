// A consumer of the package's types: tsc --noEmit checks it against
// index.d.ts as a TypeScript user's project would import it.
import { init, element, elements, formula, amount, solve, answer, Session, AlembraError, version } from 'alembra';
import type { AlembraNumber, Answer, Component, ErrorCode, Formula, Notation, SessionState } from 'alembra';

export async function main(bytes: Uint8Array): Promise<string[]> {
  await init(bytes);
  await init(new URL('https://example.org/alembra.wasm'));
  await init(await WebAssembly.compile(bytes));
  const out: string[] = [version];
  const kr = element('Kr') ?? element(36);
  if (kr !== null) out.push(kr.name, kr.atomicWeight.text, String(kr.boilingPoint?.value));
  out.push(String(elements().length));
  try {
    const f: Formula = formula('C6 H12 O6');
    const weight: number | null = f.weight.value;
    out.push(f.spaced, f.name ?? '', String(weight), f.suggestion ?? '', String(f.readWhole));
    const notation: Notation = 'usual';
    const usual = formula('CuSO4·5H2O', { notation });
    const rows: readonly Component[] = usual.composition;
    out.push(usual.hill, usual.hillSpaced, String(usual.charge), ...rows.map((c) => `${c.symbol} ${c.percent.text}`));
  } catch (e) {
    if (e instanceof AlembraError) {
      const code: ErrorCode = e.code;
      out.push(code, e.message, e.input, String(e.offset + e.length));
    }
  }
  const a = amount('18 g H2O', { notation: 'usual' });
  out.push(a.suggestion ?? '');
  const grams: AlembraNumber | null = a.grams;
  out.push(grams?.text ?? 'NIL', a.formula);
  out.push(solve('boyle', { p1: 100, v1: '2', p2: null, v2: 4 }).text);
  const line: Answer = answer('H2O');
  if (line.kind === 'compound' && line.formula) out.push(String(line.formula.readLength));
  const s = new Session();
  out.push(s.start(), s.feed('Kr'), s.feed(new Uint8Array([75, 114])), s.interrupt(), s.finish());
  const state: SessionState = s.state;
  out.push(state, String(s.finished));
  s.close();
  return out;
}
