// Lines a second of the browser engine in Node: a workload's lines fed one
// at a time to a session, as the page's worker feeds them, the best of a few
// passes. Prints "lines_per_s=N bytes_out=N".
//
//   node bench/web_lines.mjs PACKAGE_DIR_OR_SITE_DIR WORKLOAD [PASSES]
//
// The folder is the npm package (index.js), or the site of an earlier page
// build whose engine was a classic script (alembra.js, alembra.wasm) with the
// page's own session calls, so that the two can be measured side by side.
import { existsSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [dir, workload, passes_text] = process.argv.slice(2);
const passes = Number(passes_text || 3);
const lines = readFileSync(workload, 'utf8').split('\n');
if (lines[lines.length - 1] === '') lines.pop();

// A session with start() and feed(line) -> reply text.
async function session_maker() {
  const folder = resolve(dir);
  if (existsSync(join(folder, 'index.js'))) {
    const alembra = await import(pathToFileURL(join(folder, 'index.js')).href);
    await alembra.init();
    return () => new alembra.Session();
  }
  // The earlier page build: a script that defines create_alembra_module and
  // fetches its wasm, handed over here as a data URL (Node's fetch reads no
  // files).
  const script = readFileSync(join(folder, 'alembra.js'), 'utf8');
  const create = new Function(`${script}; return create_alembra_module;`)();
  const wasm = readFileSync(join(folder, 'alembra.wasm')).toString('base64');
  const m = await create({ locateFile: () => `data:application/wasm;base64,${wasm}` });
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  return () => {
    const page = m._alembra_page_new();
    const reply = (size) => decoder.decode(m.HEAPU8.subarray(m._alembra_page_text(page, 0),
                                                             m._alembra_page_text(page, 0) + size));
    return {
      start: () => reply(m._alembra_page_start(page)),
      feed(line) {
        const bytes = encoder.encode(line);
        const at = m._alembra_page_line(page, bytes.length);
        m.HEAPU8.set(bytes, at);
        return reply(m._alembra_page_feed(page));
      },
      close: () => m._alembra_page_delete(page),
    };
  };
}

const make = await session_maker();
let best = 0;
let bytes_out = 0;
for (let pass = 0; pass < passes; pass++) {
  const session = make();
  session.start();
  let out = 0;
  const started = performance.now();
  for (const line of lines) out += session.feed(line).length;
  const seconds = (performance.now() - started) / 1000;
  best = Math.max(best, lines.length / seconds);
  bytes_out = out;
  session.close();
}
console.log(`lines_per_s=${Math.round(best)} bytes_out=${bytes_out}`);
