// The page: a session of the engine, run in a worker (worker.js) by the
// package's module (alembra/index.js), behind a console-like transcript and
// one input line.
//
// The transcript holds exactly the bytes the console writes for the lines
// given, in the same order; what the user typed is shown beside them, as a
// terminal echoes it, in spans of class "echo", and what the page adds (a
// copy button and a composition table under an answer, a note that a line
// was stopped) in blocks of class "aside": neither is part of the console's
// bytes. The console's last line, its prompt, stands as the label of the
// input line until a line is sent, and then joins the transcript.
//
// Every text reaches the page as text (textContent, text nodes), never as
// markup.

// A transcript chunk (a block the browser may skip while it is out of view)
// holds about this many characters.
const chunk_chars = 16384;
// An echo longer than this shows its start and its length only.
const echo_chars = 2000;
// History entries kept, as the console keeps.
const history_size = 1000;
// Lines sent to the worker at a time: a Stop takes effect after at most
// this many, and a batch's progress is shown as they are answered.
const lines_per_request = 5000;
// A batch of at most this many lines gets the parts of each answer (its
// copy button, composition and hint); a longer one, the console's bytes.
const detailed_lines = 50;
// After this long on one request, the page offers to stop it.
const stop_after_ms = 1000;
// A query put into the address when it is at most this long.
const link_chars = 2000;

const $ = (id) => document.getElementById(id);
const ui = {
  console: $('console'),
  transcript: $('transcript'),
  loading: $('loading'),
  intro: $('intro'),
  progress: $('progress'),
  progress_text: $('progress-text'),
  stop: $('stop'),
  entry: $('entry'),
  prompt: $('prompt'),
  line: $('line'),
  send: $('send'),
  hint: $('hint'),
  hint_read: $('hint-read'),
  hint_why: $('hint-why'),
  hint_said: $('hint-said'),
  hint_unread: $('hint-unread'),
  hint_suggestion: $('hint-suggestion'),
  hint_use: $('hint-use'),
  abandon: $('abandon'),
  abandon_what: $('abandon-what'),
  end_input: $('end-input'),
  restart: $('restart'),
  file: $('file'),
  file_button: $('file-button'),
  announcer: $('announcer'),
};

const decoder = new TextDecoder('utf-8');

// ------------------------------------------------------------ the engine

// One session of the engine in a worker of its own. `handlers` are called
// with what the worker sends: ready(reply), replies(message),
// interrupted(message), and died(why) when the worker failed.
class Engine {
  constructor(wasm, handlers) {
    this.handlers = handlers;
    this.worker = new Worker(new URL('worker.js', import.meta.url), { type: 'module' });
    this.worker.onmessage = (event) => {
      const m = event.data;
      if (m.op === 'failed') handlers.died(m.why);
      else handlers[m.op](m);
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      handlers.died(event.message || 'the engine stopped');
    };
    this.worker.onmessageerror = () => handlers.died('a reply could not be read');
    this.worker.postMessage({ op: 'init', wasm });
  }

  feed(id, items, details) {
    this.worker.postMessage({ op: 'feed', id, items, details });
  }

  interrupt() {
    this.worker.postMessage({ op: 'interrupt' });
  }

  close() {
    this.worker.onmessage = null;
    this.worker.onerror = null;
    this.worker.terminate();
  }
}

// The engine's wasm, compiled once for every worker the page starts.
async function compile_wasm() {
  const url = new URL('alembra/alembra.wasm', import.meta.url);
  const response = await fetch(url);
  if (!response.ok) throw new Error(`alembra.wasm: ${response.status} ${response.statusText}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

// ------------------------------------------------------------ transcript

// Control characters in an echo, shown as their visible pictures (U+2400
// onwards), so that what was typed can be seen; a tab stays a tab.
function visible(line) {
  return line.replace(/[\x00-\x08\x0a-\x1f\x7f]/g, (c) =>
    String.fromCharCode(c === '\x7f' ? 0x2421 : 0x2400 + c.charCodeAt(0)));
}

// The transcript: appended in chunks, each a block of its own that the
// browser lays out only while it is in view, so that hundreds of thousands
// of answers keep the page quick. Appends wait in `pending` until flush().
class Transcript {
  constructor(box) {
    this.box = box;
    this.pending = [];  // [kind, value]: 'out' the console's bytes, 'echo' what was typed, 'aside' an element
    this.chunk = null;
    this.chunk_size = 0;
    this.prompt = '';  // the console's text after its last line break
  }

  clear() {
    this.box.textContent = '';
    this.pending = [];
    this.chunk = null;
    this.chunk_size = 0;
    this.prompt = '';
  }

  // The console's reply: every whole line joins the transcript, and the
  // rest is the new prompt.
  reply(s) {
    const all = this.prompt + s;
    const cut = all.lastIndexOf('\n') + 1;
    if (cut > 0) this.pending.push(['out', all.slice(0, cut)]);
    this.prompt = all.slice(cut);
  }

  // A line as typed, after the prompt it answers, and the end of the line
  // that the Enter key gives. `mark` is echoed after it (Ctrl-C's "^C").
  // A long line shows its start and its size, `size` units in all.
  echo(line, mark = '', size = line.length, unit = 'characters') {
    this.settle_prompt();
    let shown = visible(line.length > echo_chars ? line.slice(0, echo_chars) : line);
    if (size > echo_chars) {
      shown += `… (${size.toLocaleString('en')} ${unit} in all)`;
    }
    this.pending.push(['echo', shown + mark + '\n']);
  }

  // A block of the page's own below what came before.
  aside(element) {
    element.classList.add('aside');
    this.pending.push(['aside', element]);
  }

  // The prompt joins the transcript as it is (after the session ends).
  settle_prompt() {
    if (this.prompt !== '') this.pending.push(['out', this.prompt]);
    this.prompt = '';
  }

  flush() {
    if (this.pending.length === 0) return;
    const box = this.box;
    const at_end = box.scrollHeight - box.scrollTop - box.clientHeight < 48;
    let fragment = document.createDocumentFragment();
    const close_chunk = () => {
      if (this.chunk !== null) this.chunk.appendChild(fragment);
      fragment = document.createDocumentFragment();
      this.chunk = null;
    };
    for (const [kind, value] of this.pending) {
      if (kind === 'aside') {
        close_chunk();
        box.appendChild(value);
        continue;
      }
      if (this.chunk === null || this.chunk_size >= chunk_chars) {
        close_chunk();
        this.chunk = document.createElement('pre');
        this.chunk.className = 'chunk';
        box.appendChild(this.chunk);
        this.chunk_size = 0;
      }
      if (kind === 'out') {
        fragment.appendChild(document.createTextNode(value));
      } else {
        const span = document.createElement('span');
        span.className = 'echo';
        span.textContent = value;
        fragment.appendChild(span);
      }
      this.chunk_size += value.length;
    }
    if (this.chunk !== null) this.chunk.appendChild(fragment);
    this.pending = [];
    if (at_end) box.scrollTop = box.scrollHeight;
  }
}

// ------------------------------------------------------------ asides

async function copy_text(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch (e) {
    return false;
  }
}

// Under an answer: a button that copies it, and for a formula, the table of
// its elements (count, mass, and share of the mass).
function answer_aside(answer) {
  const box = document.createElement('div');
  box.className = 'answer-tools';
  const copy = document.createElement('button');
  copy.type = 'button';
  copy.className = 'copy';
  copy.textContent = 'Copy';
  copy.setAttribute('aria-label', `Copy the answer: ${answer.text.split('\n')[0]}`);
  const name = copy.getAttribute('aria-label');
  copy.addEventListener('click', async () => {
    const done = await copy_text(answer.text);
    copy.textContent = done ? 'Copied' : 'Copy failed';
    copy.setAttribute('aria-label', copy.textContent);
    ui.announcer.textContent = done ? 'The answer was copied.' : 'The answer could not be copied.';
    setTimeout(() => {
      copy.textContent = 'Copy';
      copy.setAttribute('aria-label', name);
    }, 1500);
  });
  box.appendChild(copy);
  const rows = answer.formula && answer.formula.composition;
  if (answer.kind === 'compound' && Array.isArray(rows) && rows.length > 0) {
    box.appendChild(composition_table(answer.formula));
  }
  return box;
}

function composition_table(formula) {
  const table = document.createElement('table');
  table.className = 'composition';
  const caption = table.createCaption();
  caption.textContent = `Composition of ${formula.spaced}`;
  const head = table.createTHead().insertRow();
  for (const name of ['Element', 'Count', 'Mass (g/mol)', 'Mass %']) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = name;
    head.appendChild(th);
  }
  const body = table.createTBody();
  for (const row of formula.composition) {
    const tr = body.insertRow();
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = row.symbol;
    tr.appendChild(th);
    for (const value of [row.count, row.mass, row.percent]) {
      const td = tr.insertCell();
      td.textContent = typeof value === 'object' && value !== null ? value.text : String(value);
    }
  }
  return table;
}

function stopped_aside(text) {
  const p = document.createElement('p');
  p.className = 'stopped';
  p.textContent = text;
  return p;
}

// ------------------------------------------------------------ the page

let wasm = null;     // the compiled engine, for each worker
let engine = null;
let ready = false;
let state = 'nothing';  // what the session reads the next line as
const transcript = new Transcript(ui.transcript);

// Lines waiting to be sent, in order: { bytes } from a file, { typed } from
// the keyboard or a paste, or { end: true } for the end of the input; a
// typed line may carry `at`, the time it was sent, to measure its answer.
let queue = [];
let queue_head = 0;
let batch_total = 0;   // lines in the batch under way, for the progress line
let batch_done = 0;
let batch_details = true;
// The request the worker is answering: { id, items, got, started, progress }.
let request = null;
let next_id = 1;
let watch = 0;
let last_reply = '';
let last_hint = null;
// The lines of the dialogue under way, from its command on: a new worker is
// fed them again, so that stopping a line keeps the dialogue's place.
let dialogue = [];

const typed_lines = [];
let history_at = 0;  // typed_lines.length while the line is the user's own draft
let draft = '';

function remember(line) {
  // As the console: no blank lines, no repeat of the line before.
  if (!/[^ ]/.test(line)) return;
  if (typed_lines.length > 0 && typed_lines[typed_lines.length - 1] === line) return;
  typed_lines.push(line);
  if (typed_lines.length > history_size) typed_lines.shift();
}

// The transcript is busy while lines wait to be answered.
function set_busy(busy) {
  ui.transcript.setAttribute('aria-busy', busy ? 'true' : 'false');
}

function enqueue(items) {
  if (items.length === 0) {
    if (request === null && queue_head >= queue.length) finish_batch();
    return;
  }
  set_busy(true);
  if (batch_total === 0) {
    batch_details = items.length <= detailed_lines;
    batch_done = 0;
  }
  for (const item of items) queue.push(item);
  batch_total += items.length;
  if (batch_total > detailed_lines) batch_details = false;
  pump();
}

// Sends the next lines, unless the worker is busy or not ready.
function pump() {
  if (!ready || request !== null) return;
  if (queue_head >= queue.length || state === 'nothing') {
    queue = [];
    queue_head = 0;
    finish_batch();
    return;
  }
  const items = queue.slice(queue_head, queue_head + lines_per_request);
  queue_head += items.length;
  const now = performance.now();
  request = { id: next_id++, items, got: 0, started: now, progress: now };
  engine.feed(request.id, items.map(wire_item), batch_details);
  watch = setInterval(watch_request, 250);
}

// An item as the worker takes it.
function wire_item(item) {
  if (item.end) return { end: true };
  if (item.bytes !== undefined) return { bytes: item.bytes };
  return { typed: item.typed };
}

function on_replies(m) {
  if (request === null || m.id !== request.id) return;
  request.progress = performance.now();
  for (const result of m.results) {
    const item = request.items[request.got++];
    show_result(item, result);
  }
  transcript.flush();
  if (m.done) {
    clearInterval(watch);
    // Lines the worker did not answer because the session ended.
    request = null;
    if (state === 'nothing') {
      queue = [];
      queue_head = 0;
    }
  }
  show_hint(last_hint);
  update_state();
  if (request === null) pump();
  if (batch_total > 0) show_progress();
}

function show_result(item, result) {
  const before = state;
  if (item.end) {
    transcript.reply(result.reply);
  } else {
    if (item.bytes !== undefined) {
      transcript.echo(decoder.decode(item.bytes.subarray(0, echo_chars)), '',
                      item.bytes.length, 'bytes');
    } else {
      transcript.echo(item.typed);
    }
    const a = result.answer;
    if (a && a.kind !== 'command' && a.kind !== 'none' && result.reply.startsWith(`${a.text}\n`)) {
      // The page's block goes under the answer's text, above the blank line
      // that ends it.
      const cut = a.text.length + 1;
      transcript.reply(result.reply.slice(0, cut));
      transcript.aside(answer_aside(a));
      transcript.reply(result.reply.slice(cut));
    } else {
      transcript.reply(result.reply);
    }
    document.body.classList.add('answered');
  }
  state = result.state;
  // The dialogue's lines, kept to feed a new worker.
  if (state === 'query' || state === 'nothing') dialogue = [];
  else if (!item.end) dialogue.push(wire_item(item));
  last_reply = result.reply;
  last_hint = before === 'query' && result.answer ? result.answer.hint : null;
  batch_done += 1;
  if (item.at !== undefined) {
    transcript.flush();
    performance.measure('alembra answer', { start: item.at, end: performance.now() });
  }
}

// Offers to stop a request that has taken long, and tells how long.
function watch_request() {
  if (request === null) return;
  const now = performance.now();
  if (now - request.progress < stop_after_ms && batch_total <= 1) return;
  show_progress();
}

function show_progress() {
  if (batch_total === 0) {
    ui.progress.hidden = true;
    return;
  }
  if (batch_total > 1) {
    ui.progress_text.textContent =
      `Answering line ${Math.min(batch_done + 1, batch_total).toLocaleString('en')} of ${batch_total.toLocaleString('en')}…`;
  } else if (request !== null) {
    const seconds = (performance.now() - request.started) / 1000;
    ui.progress_text.textContent = `Working on this line for ${seconds.toFixed(0)} s…`;
  } else {
    return;
  }
  ui.progress.hidden = false;
}

function finish_batch() {
  const lines = batch_total;
  batch_total = 0;
  batch_done = 0;
  ui.progress.hidden = true;
  set_busy(false);
  if (lines > 0) announce(last_reply, lines);
}

// Tells a screen reader the answer: the reply without the query prompt
// that follows it, or with the dialogue's question.
function announce(reply, lines) {
  let said = reply;
  if (state === 'query' && said.endsWith('> ')) said = said.slice(0, -2);
  said = said.trim();
  if (lines > 1) said = `${lines.toLocaleString('en')} lines answered. ${said}`;
  if (state === 'nothing') said += ' The session has ended.';
  if (!ui.hint.hidden) {
    const read = ui.hint_said.hidden ? 'no formula read'
      : `read as ${ui.hint_read.textContent}${ui.hint_why.textContent}`;
    said += ` Hint: ${read}; try ${ui.hint_suggestion.textContent}.`;
  }
  ui.announcer.textContent = said;
}

function show_hint(hint) {
  if (!hint) {
    ui.hint.hidden = true;
    return;
  }
  ui.hint_read.textContent = hint.read;
  ui.hint_why.textContent = hint.why ? `, ${hint.why}` : '';
  // Nothing read: the line was no formula at all in the console's spelling.
  ui.hint_said.hidden = hint.read === '';
  ui.hint_unread.hidden = hint.read !== '';
  ui.hint_suggestion.textContent = hint.suggestion;
  ui.hint.hidden = false;
}

// The input line, its prompt and the buttons, after the session's state.
function update_state() {
  ui.prompt.textContent = transcript.prompt;
  // The name a screen reader gives the input line: a dialogue's question,
  // rather than the bare "> " of a query or the law menu.
  const names = { query: 'Line for Alembra', menuChoice: 'Number of the law',
                  nothing: 'Line for Alembra (the session has ended)' };
  ui.line.setAttribute('aria-label', names[state] || transcript.prompt.trim() || 'Line for Alembra');
  const in_dialogue = state === 'entry' || state === 'menuChoice';
  ui.abandon.hidden = !in_dialogue;
  ui.abandon_what.textContent =
    state === 'menuChoice' ? 'Abandon the law menu' : 'Abandon this dialogue';
  for (const b of document.querySelectorAll('.example')) b.disabled = state !== 'query';
  if (state === 'nothing' && ready) {
    transcript.settle_prompt();
    transcript.flush();
    ui.prompt.textContent = '';
    ui.line.value = '';
    ui.line.disabled = true;
    ui.line.placeholder = '';
    ui.send.disabled = true;
    ui.end_input.hidden = true;
    ui.file.disabled = true;
    ui.file_button.classList.add('disabled');
    ui.file_button.hidden = true;
    ui.restart.hidden = false;
    ui.entry.classList.add('ended');
    ui.hint.hidden = true;
    ui.restart.focus();
  }
}

// A new worker for the session. With `replay`, the lines of the dialogue
// under way are fed to it first, unseen, and its prompt stands again;
// otherwise the transcript starts afresh with its welcome line.
function start_engine(replay) {
  if (engine !== null) engine.close();
  ready = false;
  set_busy(true);
  const lines = replay ? dialogue : [];
  const handlers = {
    ready(m) {
      if (lines.length === 0) {
        if (!replay) transcript.reply(m.reply);
        else transcript.prompt = m.reply.slice(m.reply.lastIndexOf('\n') + 1);
        became_ready('query');
        return;
      }
      engine.feed(0, lines, false);
    },
    replies(m) {
      if (m.id !== 0 || !m.done) return;
      const last = m.results[m.results.length - 1];
      transcript.prompt = last.reply.slice(last.reply.lastIndexOf('\n') + 1);
      became_ready(last.state);
    },
    interrupted: on_interrupted,
    died,
  };
  engine = new Engine(wasm, {
    ...handlers,
    replies: (m) => (ready ? on_replies(m) : handlers.replies(m)),
  });
}

// Called once, when the first worker is ready.
let on_first_ready = null;

function became_ready(now) {
  state = now;
  ready = true;
  ui.line.disabled = false;
  ui.send.disabled = false;
  set_busy(queue_head < queue.length);
  transcript.flush();
  update_state();
  if (on_first_ready !== null) {
    const first = on_first_ready;
    on_first_ready = null;
    first();
  }
  pump();
}

function start_session() {
  clearInterval(watch);
  transcript.clear();
  queue = [];
  queue_head = 0;
  batch_total = 0;
  request = null;
  dialogue = [];
  set_busy(false);
  ui.entry.classList.remove('ended');
  ui.line.placeholder = 'C6 H12 O6, Kr or help';
  ui.end_input.hidden = false;
  ui.file.disabled = false;
  ui.file_button.classList.remove('disabled');
  ui.file_button.hidden = false;
  ui.restart.hidden = true;
  ui.hint.hidden = true;
  ui.progress.hidden = true;
  start_engine(false);
  ui.line.focus();
}

// Stops what the worker is doing and the lines waiting: the line under way
// is not answered, and a new worker takes the session on where the line
// before it left it. `why` is shown under the line.
function stop(why) {
  const left = (request !== null ? request.items.length - request.got : 0) +
    (queue.length - queue_head);
  if (request !== null) {
    clearInterval(watch);
    const item = request.items[request.got];
    if (item && !item.end) {
      if (item.bytes !== undefined) {
        transcript.echo(decoder.decode(item.bytes.subarray(0, echo_chars)), '',
                        item.bytes.length, 'bytes');
      } else {
        transcript.echo(item.typed);
      }
    }
    const seconds = ((performance.now() - request.started) / 1000).toFixed(1);
    transcript.aside(stopped_aside(why(seconds, left)));
    request = null;
    start_engine(true);
  }
  transcript.flush();
  queue = [];
  queue_head = 0;
  batch_total = 0;
  ui.progress.hidden = true;
  // Busy until the new worker is ready.
  set_busy(!ready);
  return left;
}

function stop_lines() {
  const left = stop((seconds, n) => n > 1
    ? `Stopped after ${seconds} s: ${n.toLocaleString('en')} lines not answered.`
    : `Stopped after ${seconds} s: this line was not answered.`);
  ui.announcer.textContent = `Stopped: ${left.toLocaleString('en')} lines not answered.`;
}

// The worker failed (memory ran out, or a fault): a new one takes its place.
function died(why) {
  if (!ready) {
    fail(why);
    return;
  }
  const left = stop((seconds, n) =>
    `The engine stopped (${why}) and was restarted; ${n === 1 ? 'this line was' : `${n.toLocaleString('en')} lines were`} not answered.`);
  if (request === null && left === 0) {
    transcript.aside(stopped_aside(`The engine stopped (${why}) and was restarted.`));
    transcript.flush();
    start_engine(true);
  }
  ui.announcer.textContent = `The engine stopped and was restarted: ${why}.`;
}

function on_interrupted(m) {
  set_busy(false);
  transcript.reply(m.reply);
  state = m.state;
  dialogue = [];
  transcript.flush();
  show_hint(null);
  update_state();
  announce(m.reply, 1);
}

// ------------------------------------------------------------ input

// The time from Enter to the answer in the transcript is measured as
// "alembra answer" when the line is answered at once (no batch under way).
function send_line(line = ui.line.value, from_link = false) {
  const at_once = request === null && queue_head >= queue.length;
  if (line === ui.line.value) ui.line.value = '';
  remember(line);
  history_at = typed_lines.length;
  draft = '';
  if (!from_link && state === 'query') link_to(line);
  const item = { typed: line };
  if (at_once) item.at = performance.now();
  enqueue([item]);
}

// The query in the address, so that the page can be linked to it and Back
// and Forward walk the queries.
function link_to(line) {
  if (line.length > link_chars || !/[^ ]/.test(line) || line === linked_query()) return;
  history.pushState(null, '', `?${new URLSearchParams({ q: line })}`);
}

// The query of the address (?q=... or #q=...), or null.
function linked_query() {
  const search = new URLSearchParams(location.search).get('q');
  if (search !== null) return search;
  return location.hash.length > 1 ? new URLSearchParams(location.hash.slice(1)).get('q') : null;
}

// A query from the address is answered as if typed; one with a line break
// would be several lines, which a link does not give.
function answer_link() {
  const q = linked_query();
  if (q === null || state !== 'query') return;
  if (/[\r\n]/.test(q)) {
    transcript.aside(stopped_aside('The link holds more than one line; it was not answered.'));
    transcript.flush();
    return;
  }
  send_line(q, true);
}

// A pasted block: its lines, split as the console splits its input (the
// rule of file_lines below: at each line feed, a carriage return before it
// dropped), with the text
// around the selection; what follows the last line break stays in the
// input line, as on a terminal.
function paste_lines(pasted) {
  const field = ui.line;
  const whole = field.value.slice(0, field.selectionStart) + pasted +
    field.value.slice(field.selectionEnd);
  const lines = whole.split('\n');
  const rest = lines.pop();
  field.value = rest;
  field.setSelectionRange(rest.length, rest.length);
  const items = lines.map((l) => {
    const typed = l.endsWith('\r') ? l.slice(0, -1) : l;
    remember(typed);
    return { typed };
  });
  history_at = typed_lines.length;
  enqueue(items);
}

// A file's bytes, line by line as the console reads its standard input:
// the rule of alembra::io::next_line (src/io/lines.hpp). A line ends at a
// line feed, a carriage return just before it is dropped, and a last line
// without a line feed is a line as it is. Keep the two in step.
function file_lines(bytes) {
  const items = [];
  let from = 0;
  while (from < bytes.length) {
    let to = bytes.indexOf(10, from);
    const next = to < 0 ? bytes.length : to + 1;
    if (to < 0) to = bytes.length;
    else if (to > from && bytes[to - 1] === 13) to -= 1;
    items.push({ bytes: bytes.subarray(from, to) });
    from = next;
  }
  return items;
}

function walk_history(step) {
  if (typed_lines.length === 0) return;
  if (history_at === typed_lines.length) draft = ui.line.value;
  const to = Math.min(typed_lines.length, Math.max(0, history_at + step));
  if (to === history_at) return;
  history_at = to;
  ui.line.value = to === typed_lines.length ? draft : typed_lines[to];
  const end = ui.line.value.length;
  ui.line.setSelectionRange(end, end);
}

// Escape: stops lines under way, else abandons a dialogue or the law menu
// (Ctrl-C at the console), else clears the input line.
function escape() {
  if (!ready) return;
  if (request !== null || queue_head < queue.length) {
    stop_lines();
    return;
  }
  if (state === 'entry' || state === 'menuChoice') {
    transcript.echo(ui.line.value, '^C');
    ui.line.value = '';
    set_busy(true);
    engine.interrupt();
  } else {
    ui.line.value = '';
  }
}

function end_input() {
  if (!ready || state === 'nothing') return;
  enqueue([{ end: true }]);
}

ui.entry.addEventListener('submit', (event) => {
  event.preventDefault();
  if (!ui.line.disabled) send_line();
});

ui.line.addEventListener('keydown', (event) => {
  const plain = !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey;
  if (event.key === 'ArrowUp' && plain) {
    event.preventDefault();
    walk_history(-1);
  } else if (event.key === 'ArrowDown' && plain) {
    event.preventDefault();
    walk_history(1);
  } else if (event.key === 'ArrowRight' && plain && ui.line.value === '' && !ui.hint.hidden) {
    event.preventDefault();
    take_hint();
  } else if (event.key === 'Escape') {
    event.preventDefault();
    escape();
  } else if ((event.key === 'd' || event.key === 'D') && event.ctrlKey && !event.altKey &&
             ui.line.value === '') {
    event.preventDefault();
    end_input();
  }
});

ui.line.addEventListener('paste', (event) => {
  const pasted = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
  if (!pasted.includes('\n')) return;  // one line: the field takes it as it is
  event.preventDefault();
  paste_lines(pasted);
});

// The hint's spelling into the input line, to be sent or changed.
function take_hint() {
  ui.line.value = ui.hint_suggestion.textContent;
  ui.line.focus();
  const end = ui.line.value.length;
  ui.line.setSelectionRange(end, end);
}
ui.hint_use.addEventListener('click', take_hint);

for (const example of document.querySelectorAll('.example')) {
  example.addEventListener('click', () => {
    if (!ready || state !== 'query') return;
    send_line(example.dataset.line);
    ui.line.focus();
  });
}

ui.abandon.addEventListener('click', () => {
  escape();
  ui.line.focus();
});
ui.stop.addEventListener('click', () => {
  stop_lines();
  ui.line.focus();
});
ui.end_input.addEventListener('click', end_input);
ui.restart.addEventListener('click', start_session);

ui.file.addEventListener('change', async () => {
  const file = ui.file.files[0];
  if (!file || !ready) return;
  set_busy(true);
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (e) {
    ui.announcer.textContent = `The file could not be read: ${e.message}`;
    set_busy(false);
    return;
  } finally {
    ui.file.value = '';
  }
  if (state !== 'nothing') enqueue(file_lines(bytes));
  else set_busy(false);
  ui.line.focus();
});

// Escape anywhere on the page, not only in the input line.
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && event.target !== ui.line) {
    event.preventDefault();
    escape();
  }
});

window.addEventListener('popstate', answer_link);

// On a phone the on-screen keyboard covers the bottom of the window: the
// page is laid out in the part left visible.
if (window.visualViewport) {
  const fit = () => {
    document.documentElement.style.setProperty('--visible-height', `${window.visualViewport.height}px`);
  };
  window.visualViewport.addEventListener('resize', fit);
  fit();
}

// ------------------------------------------------------------ start

function fail(why) {
  ui.loading.textContent = `The engine could not be loaded: ${why}`;
  ui.loading.hidden = false;
}

compile_wasm().then((compiled) => {
  wasm = compiled;
  ui.loading.hidden = true;
  on_first_ready = () => {
    performance.mark('alembra ready');
    answer_link();
  };
  start_session();
}, (e) => fail(String(e && e.message ? e.message : e)));

if ('serviceWorker' in navigator && window.isSecureContext) {
  navigator.serviceWorker.register('service_worker.js').catch(() => {});
}
