// The page: a session of the engine (alembra.wasm, loaded by alembra.js)
// behind a console-like transcript and one input line.
//
// The transcript holds exactly the bytes the console writes for the lines
// given, in the same order; what the user typed is shown beside them, as a
// terminal echoes it, in spans of class "echo" that are no part of the
// console's bytes. The console's last line, its prompt, stands as the label
// of the input line until a line is sent, and then joins the transcript.
//
// Every text reaches the page as text (textContent, text nodes), never as
// markup.
'use strict';

(() => {
  // Keep in sync with bindings.cpp.
  const awaiting = { query: 0, entry: 1, menu_choice: 2, nothing: 3 };
  const text = { reply: 0, hint_read: 1, suggestion: 2 };

  // How long one turn of answering queued lines may hold the page before it
  // yields to the event loop, in milliseconds.
  const turn_ms = 8;
  // A transcript chunk (a block the browser may skip while it is out of
  // view) holds about this many characters.
  const chunk_chars = 16384;
  // An echo longer than this shows its start and its length only.
  const echo_chars = 2000;
  // History entries kept, as the console keeps.
  const history_size = 1000;

  const $ = (id) => document.getElementById(id);
  const ui = {
    console: $('console'),
    transcript: $('transcript'),
    loading: $('loading'),
    progress: $('progress'),
    progress_text: $('progress-text'),
    stop: $('stop'),
    entry: $('entry'),
    prompt: $('prompt'),
    line: $('line'),
    send: $('send'),
    hint: $('hint'),
    hint_read: $('hint-read'),
    hint_suggestion: $('hint-suggestion'),
    hint_use: $('hint-use'),
    abandon: $('abandon'),
    abandon_what: $('abandon-what'),
    end_input: $('end-input'),
    restart: $('restart'),
    file: $('file'),
    announcer: $('announcer'),
  };

  const encoder = new TextEncoder();
  const decoder = new TextDecoder('utf-8');

  // ------------------------------------------------------------ the engine

  // One session of the engine, through the module's C interface.
  class Engine {
    constructor(module) {
      this.m = module;
      this.page = module._alembra_page_new();
      if (this.page === 0) throw new Error('the engine has no memory for a session');
    }

    close() {
      this.m._alembra_page_delete(this.page);
      this.page = 0;
    }

    start() {
      this.m._alembra_page_start(this.page);
      return this.text(text.reply);
    }

    // The reply to one line, given as its bytes (a Uint8Array).
    feed(bytes) {
      this.write_line(bytes);
      this.m._alembra_page_feed(this.page);
      return this.text(text.reply);
    }

    finish() {
      this.m._alembra_page_finish(this.page);
      return this.text(text.reply);
    }

    interrupt() {
      this.m._alembra_page_interrupt(this.page);
      return this.text(text.reply);
    }

    state() {
      return this.m._alembra_page_state(this.page);
    }

    // The hint for the line fed last, or null: { read, suggestion }.
    hint() {
      if (this.m._alembra_page_hint(this.page) === 0) return null;
      return { read: this.text(text.hint_read), suggestion: this.text(text.suggestion) };
    }

    write_line(bytes) {
      const at = this.m._alembra_page_line(this.page, bytes.length);
      // Without room the line stays empty, which the session reads as the
      // console reads a line it cannot hold.
      if (at !== 0) this.m.HEAPU8.set(bytes, at);
    }

    // The memory may have grown during the call, so the view is taken anew.
    text(which) {
      const at = this.m._alembra_page_text(this.page, which);
      const size = this.m._alembra_page_text_size(this.page, which);
      return decoder.decode(this.m.HEAPU8.subarray(at, at + size));
    }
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
    constructor(pre) {
      this.pre = pre;
      this.pending = [];  // [kind, text]: 'out' the console's bytes, 'echo' what was typed
      this.chunk = null;
      this.chunk_size = 0;
      this.prompt = '';  // the console's text after its last line break
    }

    clear() {
      this.pre.textContent = '';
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

    // The prompt joins the transcript as it is (after the session ends).
    settle_prompt() {
      if (this.prompt !== '') this.pending.push(['out', this.prompt]);
      this.prompt = '';
    }

    flush() {
      if (this.pending.length === 0) return;
      const box = this.pre;
      const at_end = box.scrollHeight - box.scrollTop - box.clientHeight < 48;
      let fragment = document.createDocumentFragment();
      for (const [kind, s] of this.pending) {
        if (this.chunk === null || this.chunk_size >= chunk_chars) {
          if (this.chunk !== null) this.chunk.appendChild(fragment);
          fragment = document.createDocumentFragment();
          this.chunk = document.createElement('span');
          this.chunk.className = 'chunk';
          box.appendChild(this.chunk);
          this.chunk_size = 0;
        }
        if (kind === 'out') {
          fragment.appendChild(document.createTextNode(s));
        } else {
          const span = document.createElement('span');
          span.className = 'echo';
          span.textContent = s;
          fragment.appendChild(span);
        }
        this.chunk_size += s.length;
      }
      this.chunk.appendChild(fragment);
      this.pending = [];
      if (at_end) box.scrollTop = box.scrollHeight;
    }
  }

  // ------------------------------------------------------------ the page

  let module = null;
  let engine = null;
  const transcript = new Transcript(ui.transcript);

  // Lines waiting to be answered, in order: { bytes } from a file, { typed }
  // from the keyboard or a paste, or { end: true } for the end of the input.
  let queue = [];
  let queue_head = 0;
  let batch_total = 0;  // lines in the batch under way, for the progress line
  let scheduled = false;

  const history = [];
  let history_at = 0;  // history.length while the line is the user's own draft
  let draft = '';

  // Yields to the event loop between turns without the clamping of nested
  // timers.
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    scheduled = false;
    answer_queued();
  };
  function schedule() {
    if (!scheduled) {
      scheduled = true;
      channel.port2.postMessage(null);
    }
  }

  function remember(line) {
    // As the console: no blank lines, no repeat of the line before.
    if (!/[^ ]/.test(line)) return;
    if (history.length > 0 && history[history.length - 1] === line) return;
    history.push(line);
    if (history.length > history_size) history.shift();
  }

  function utf8(s) {
    try {
      return encoder.encode(s);
    } catch (e) {
      return new Uint8Array(0);  // too long to encode: read as the console reads a line it cannot hold
    }
  }

  // Answers queued lines for one turn, then lets the page breathe and goes
  // on in the next turn.
  function answer_queued() {
    const until = performance.now() + turn_ms;
    let last_reply = '';
    let hint = null;
    while (queue_head < queue.length && engine.state() !== awaiting.nothing) {
      const item = queue[queue_head];
      queue[queue_head++] = null;
      const state = engine.state();
      if (item.end) {
        last_reply = engine.finish();
        transcript.reply(last_reply);
        break;
      }
      const last = queue_head === queue.length;
      let reply;
      if (item.bytes !== undefined) {
        transcript.echo(decoder.decode(item.bytes.subarray(0, echo_chars)), '',
                        item.bytes.length, 'bytes');
        reply = engine.feed(item.bytes);
      } else {
        transcript.echo(item.typed);
        reply = engine.feed(utf8(item.typed));
      }
      transcript.reply(reply);
      last_reply = reply;
      hint = last && state === awaiting.query ? engine.hint() : null;
      if (performance.now() >= until) break;
    }
    if (engine.state() === awaiting.nothing) {
      queue = [];
      queue_head = 0;
    }
    const more = queue_head < queue.length;
    if (!more) {
      queue = [];
      queue_head = 0;
    }
    show_hint(hint);
    transcript.flush();
    update_state();
    if (more) {
      show_progress();
      schedule();
    } else {
      finish_batch(last_reply);
    }
  }

  // The transcript is busy while lines wait to be answered.
  function set_busy(busy) {
    ui.transcript.setAttribute('aria-busy', busy ? 'true' : 'false');
  }

  function enqueue(items) {
    set_busy(true);
    for (const item of items) queue.push(item);
    batch_total += items.length;
    if (!scheduled) answer_queued();
  }

  function show_progress() {
    if (batch_total <= 1) return;
    ui.progress.hidden = false;
    ui.progress_text.textContent =
      `Answering line ${queue_head.toLocaleString('en')} of ${batch_total.toLocaleString('en')}…`;
  }

  function finish_batch(last_reply) {
    const lines = batch_total;
    batch_total = 0;
    ui.progress.hidden = true;
    set_busy(false);
    announce(last_reply, lines);
  }

  // Tells a screen reader the answer: the reply without the query prompt
  // that follows it, or with the dialogue's question.
  function announce(reply, lines) {
    let said = reply;
    if (engine.state() === awaiting.query && said.endsWith('> ')) said = said.slice(0, -2);
    said = said.trim();
    if (lines > 1) said = `${lines.toLocaleString('en')} lines answered. ${said}`;
    if (engine.state() === awaiting.nothing) said += ' The session has ended.';
    if (!ui.hint.hidden) {
      said += ` Hint: read as ${ui.hint_read.textContent}; try ${ui.hint_suggestion.textContent}.`;
    }
    ui.announcer.textContent = said;
  }

  function show_hint(hint) {
    if (hint === null) {
      ui.hint.hidden = true;
      return;
    }
    ui.hint_read.textContent = hint.read;
    ui.hint_suggestion.textContent = hint.suggestion;
    ui.hint.hidden = false;
  }

  // The input line, its prompt and the buttons, after the session's state.
  function update_state() {
    const state = engine.state();
    ui.prompt.textContent = transcript.prompt;
    // The name a screen reader gives the input line: a dialogue's question,
    // rather than the bare "> " of a query or the law menu.
    const names = { [awaiting.query]: 'Line for Alembra', [awaiting.menu_choice]: 'Number of the law' };
    ui.line.setAttribute('aria-label', names[state] || transcript.prompt.trim());
    const in_dialogue = state === awaiting.entry || state === awaiting.menu_choice;
    ui.abandon.hidden = !in_dialogue;
    ui.abandon_what.textContent =
      state === awaiting.menu_choice ? 'Abandon the law menu' : 'Abandon this dialogue';
    if (state === awaiting.nothing) {
      transcript.settle_prompt();
      transcript.flush();
      ui.prompt.textContent = '';
      ui.line.value = '';
      ui.line.disabled = true;
      ui.send.disabled = true;
      ui.end_input.hidden = true;
      ui.restart.hidden = false;
      ui.entry.classList.add('ended');
      ui.restart.focus();
    }
  }

  function start_session() {
    if (engine !== null) engine.close();
    engine = new Engine(module);
    transcript.clear();
    queue = [];
    queue_head = 0;
    batch_total = 0;
    set_busy(false);
    transcript.reply(engine.start());
    transcript.flush();
    ui.entry.classList.remove('ended');
    ui.line.disabled = false;
    ui.send.disabled = false;
    ui.end_input.hidden = false;
    ui.restart.hidden = true;
    ui.hint.hidden = true;
    update_state();
    ui.line.focus();
  }

  // ------------------------------------------------------------ input

  // The time from Enter to the answer in the transcript is measured as
  // "alembra answer" when the line is answered at once (no batch under way).
  function send_line() {
    const started = performance.now();
    const at_once = !scheduled;
    const line = ui.line.value;
    ui.line.value = '';
    remember(line);
    history_at = history.length;
    draft = '';
    enqueue([{ typed: line }]);
    if (at_once) performance.measure('alembra answer', { start: started, end: performance.now() });
  }

  // A pasted block: its lines, split as the console splits its input (at
  // each line feed, a carriage return before it dropped), with the text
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
    history_at = history.length;
    enqueue(items);
  }

  // A file's bytes, line by line as the console reads its standard input;
  // a last line without a line break is a line too.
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
    if (history.length === 0) return;
    if (history_at === history.length) draft = ui.line.value;
    const to = Math.min(history.length, Math.max(0, history_at + step));
    if (to === history_at) return;
    history_at = to;
    ui.line.value = to === history.length ? draft : history[to];
    const end = ui.line.value.length;
    ui.line.setSelectionRange(end, end);
  }

  function stop_batch() {
    const left = queue.length - queue_head;
    queue = [];
    queue_head = 0;
    batch_total = 0;
    ui.progress.hidden = true;
    set_busy(false);
    ui.announcer.textContent = `Stopped: ${left.toLocaleString('en')} lines not answered.`;
  }

  // Escape: stops a batch under way, else abandons a dialogue or the law
  // menu (Ctrl-C at the console), else clears the input line.
  function escape() {
    if (queue_head < queue.length) {
      stop_batch();
      return;
    }
    const state = engine.state();
    if (state === awaiting.entry || state === awaiting.menu_choice) {
      transcript.echo(ui.line.value, '^C');
      ui.line.value = '';
      const reply = engine.interrupt();
      transcript.reply(reply);
      transcript.flush();
      show_hint(null);
      update_state();
      announce(reply, 1);
    } else {
      ui.line.value = '';
    }
  }

  function end_input() {
    if (engine === null || engine.state() === awaiting.nothing) return;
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

  ui.abandon.addEventListener('click', () => {
    escape();
    ui.line.focus();
  });
  ui.stop.addEventListener('click', () => {
    stop_batch();
    ui.line.focus();
  });
  ui.end_input.addEventListener('click', end_input);
  ui.restart.addEventListener('click', start_session);

  ui.file.addEventListener('change', async () => {
    const file = ui.file.files[0];
    if (!file || engine === null) return;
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
    if (engine.state() !== awaiting.nothing) enqueue(file_lines(bytes));
    else set_busy(false);
    ui.line.focus();
  });

  // Escape anywhere on the console, not only in the input line.
  ui.console.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && event.target !== ui.line && engine !== null) {
      event.preventDefault();
      escape();
    }
  });

  // ------------------------------------------------------------ start

  function fail(why) {
    ui.loading.textContent = `The engine could not be loaded: ${why}`;
    ui.loading.hidden = false;
  }

  if (typeof create_alembra_module !== 'function') {
    fail('alembra.js is missing.');
    return;
  }
  create_alembra_module().then((m) => {
    module = m;
    ui.loading.hidden = true;
    start_session();
    performance.mark('alembra ready');
  }, (e) => fail(String(e && e.message ? e.message : e)));

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('service_worker.js').catch(() => {});
  }
})();
