#!/usr/bin/env python3
"""The browser page in headless Chromium, served over HTTP from localhost.

Types each transcript's input into the page and compares the page's
transcript with the expected output byte for byte, feeds each one as a file
too, and pastes the hostile big inputs and 100,000 lines; checks the history
keys, a dialogue, Escape in a dialogue and the law menu, the formula hint,
that text stays text, a first visitor's examples and note, the copy buttons
and composition tables, links to a query with Back and Forward, a slow line
stopped and a failed worker replaced without losing the dialogue's place,
the phone layout and reduced motion, axe-core audits, and that the page keeps
working offline once loaded.
Takes screenshots at 390 and 1280 px into the artefacts folder, and prints
the page's size and answer times against their budgets (printed, not
checked: timings depend on the machine).

    page_test.py SITE_DIR ARTIFACTS_DIR [README_IMAGES_DIR]

With README_IMAGES_DIR, the light screenshots at 390 and 1280 px are also
written there, for the README. The package tarball's size is taken from the
alembra-*.tgz beside SITE_DIR.

Chromium and ChromeDriver are found on PATH (chromium, chromedriver) or in
ALEMBRA_CHROMIUM and ALEMBRA_CHROMEDRIVER.
"""

import gzip
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request
from pathlib import Path

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

TRANSCRIPTS = Path(__file__).resolve().parent.parent / "tests" / "transcripts"

# The console's answers to three lines, for the 100,000 pasted lines.
ANSWERS = {
    "Kr": "Krypton (Kr)\nAtomic weight: 83.800003 g/mol\nAtomic number: 36\n"
    "Electronegativity: 0.0\nOxidation states: \nBoiling point: 120.85 K\n\n",
    "C H4": "Compound: C H4 (methane, or natural gas)\nFormula weight: 16.042759\n\n",
    "12 mg H2": "0.005952735 mol of H2, 3/250 g, 0.1334575 L at STP\n\n",
}
WELCOME = 'Welcome to Alembra 0.3. Type "help" for help.\n'

# The console's bytes in the transcript: every text but the echoes of what
# was typed, and the prompt standing before the input line.
CONSOLE_TEXT = """
const pre = document.getElementById('transcript');
const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
const parts = [];
for (let node; (node = walker.nextNode());) {
  if (!node.parentElement.closest('.echo, .aside')) parts.push(node.data);
}
return parts.join('') + document.getElementById('prompt').textContent;
"""

PASTE = """
const [text] = arguments;
const line = document.getElementById('line');
line.focus();
const data = new DataTransfer();
data.setData('text/plain', text);
line.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
"""

# Counts the page's long tasks and the timer ticks that get through while it
# works: a page that answers a batch in one go lets no tick through.
WATCH = """
window.watch = {longest: 0, ticks: 0};
new PerformanceObserver((list) => {
  for (const e of list.getEntries()) watch.longest = Math.max(watch.longest, e.duration);
}).observe({type: 'longtask'});
setInterval(() => { watch.ticks += 1; }, 5);
"""


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, name, detail=""):
        if ok:
            self.passed += 1
            print(f"ok   {name}")
        else:
            self.failed += 1
            print(f"FAIL {name}{': ' + detail if detail else ''}")
        return ok


def first_difference(expected: bytes, got: bytes) -> str:
    at = next((i for i, (a, b) in enumerate(zip(expected, got)) if a != b),
              min(len(expected), len(got)))
    return (f"first difference at byte {at} of {len(expected)} (got {len(got)}): "
            f"expected {expected[max(0, at - 40):at + 40]!r}, got {got[max(0, at - 40):at + 40]!r}")


def console_lines(data: bytes) -> list:
    """The lines the console reads: split at each line feed, a carriage return
    just before it dropped; a last line without a line break is a line."""
    lines = data.split(b"\n")
    last = lines.pop()
    lines = [line[:-1] if line.endswith(b"\r") else line for line in lines]
    if last:
        lines.append(last)
    return lines


def typeable(line: bytes) -> bool:
    """Whether a one-line text field can hold the line: text, and no line break."""
    try:
        return "\r" not in line.decode("utf-8")
    except UnicodeDecodeError:
        return False


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """python3 -m http.server on the site folder, on a free port of localhost."""

    def __init__(self, site: Path):
        self.port = free_port()
        self.url = f"http://127.0.0.1:{self.port}/"
        self.process = subprocess.Popen(
            [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "-d", str(site),
             str(self.port)], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                urllib.request.urlopen(self.url, timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("the HTTP server did not start")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)


def start_browser(profile: str):
    chromium = os.environ.get("ALEMBRA_CHROMIUM") or shutil.which("chromium") or \
        shutil.which("chromium-browser")
    driver_path = os.environ.get("ALEMBRA_CHROMEDRIVER") or shutil.which("chromedriver")
    if not chromium or not driver_path:
        raise RuntimeError("chromium and chromedriver are needed (Debian: chromium chromium-driver)")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-dev-shm-usage", "--window-size=1280,900",
                 f"--user-data-dir={profile}"):
        options.add_argument(flag)
    # Chromium will not start as root with its sandbox on.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(driver_path), options=options)


class Page:
    def __init__(self, driver, url):
        self.d = driver
        self.url = url

    def load(self, query=""):
        self.d.get(self.url + query)
        self.wait("!document.getElementById('line').disabled", "the engine to load")
        self.idle()

    def wait(self, condition, what, timeout=120):
        try:
            WebDriverWait(self.d, timeout, poll_frequency=0.02).until(
                lambda d: d.execute_script(f"return {condition};"))
        except TimeoutException:
            raise RuntimeError(f"timed out waiting for {what}") from None

    def idle(self, timeout=300):
        self.wait("document.getElementById('transcript').getAttribute('aria-busy') !== 'true'"
                  " && document.getElementById('file').value === ''", "the answers", timeout)

    def field(self):
        return self.d.find_element(By.ID, "line")

    def value(self):
        return self.d.execute_script("return document.getElementById('line').value;")

    def type_line(self, line: str):
        field = self.field()
        if line == "":
            pass
        elif line.isprintable() and len(line) < 1000:
            field.send_keys(line)
        else:  # no key gives a control character, and a long line takes long key by key:
            self.d.execute_cdp_cmd("Input.insertText", {"text": line})  # as an input method does
        field.send_keys(Keys.ENTER)
        self.idle()

    def enter_line(self, line: bytes, work: Path):
        """Types the line, or feeds it as a one-line file when no text field
        can hold it (the file has no line break, which would drop a final
        carriage return)."""
        if typeable(line):
            self.type_line(line.decode("utf-8"))
        else:
            one_line = work / "one_line.in"
            one_line.write_bytes(line)
            self.feed_file(one_line)

    def feed_file(self, path: Path):
        self.d.find_element(By.ID, "file").send_keys(str(path))
        self.idle()

    def end_input(self):
        if self.ended():
            return
        self.field().send_keys(Keys.CONTROL, "d")
        self.idle()
        self.wait("!document.getElementById('restart').hidden", "the session to end")

    def ended(self):
        return self.d.execute_script("return !document.getElementById('restart').hidden;")

    def console_text(self) -> bytes:
        return self.d.execute_script(CONSOLE_TEXT).encode("utf-8")

    def shown(self, element_id):
        return self.d.execute_script(f"return !document.getElementById('{element_id}').hidden;")

    def text_of(self, element_id):
        return self.d.execute_script(f"return document.getElementById('{element_id}').textContent;")

    def answer_times(self):
        return self.d.execute_script(
            "return performance.getEntriesByName('alembra answer').map((e) => e.duration);")

    def ready_at(self):
        return self.d.execute_script(
            "return performance.getEntriesByName('alembra ready')[0].startTime;")


def transcripts(work: Path):
    """Each transcript's name, input bytes and expected output; generated
    inputs are written by their script."""
    for path in sorted(TRANSCRIPTS.iterdir()):
        if path.suffix == ".in":
            yield path.stem, path, path.with_suffix(".out")
        elif path.suffix == ".sh":
            generated = work / (path.stem + ".in")
            subprocess.run(["bash", str(path), "--input", str(generated)], check=True)
            yield path.stem, generated, path.with_suffix(".out")


def check_transcripts(page: Page, checks: Checks, work: Path, times: list):
    """Each transcript three ways: typed line by line (a line that no text
    field can hold fed as a one-line file in its place), pasted as one block
    (when it is text; a last line without a line break is typed after it)
    and fed as a file."""
    for name, input_path, output_path in transcripts(work):
        data = input_path.read_bytes()
        expected = output_path.read_bytes()
        lines = console_lines(data)
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            text = None
        for route in ("typed", "pasted", "file"):
            if route == "pasted" and text is None:
                continue
            page.load()
            if route == "typed":
                for line in lines:
                    page.enter_line(line, work)
                    if page.ended():
                        break
                if len(data) <= 100000:  # the budget is for lines a person types
                    times.extend(page.answer_times()[1:])
            elif route == "pasted":
                page.d.execute_script(WATCH)
                block = text[:text.rfind("\n") + 1]
                page.d.execute_script(PASTE, block)
                page.idle()
                if block != text and not page.ended():
                    page.enter_line(lines[-1], work)
                if len(data) > 100000:
                    longest = page.d.execute_script("return watch.longest;")
                    print(f"info {name} pasted ({len(data):,} bytes): longest time the page was "
                          f"busy at once {longest:.0f} ms")
            else:
                page.feed_file(input_path)
            page.end_input()
            got = page.console_text()
            checks.check(got == expected, f"transcript {name}, {route}",
                         "" if got == expected else first_difference(expected, got))


def check_many_lines(page: Page, checks: Checks):
    words = list(ANSWERS)
    lines = [words[i % len(words)] for i in range(100000)]
    page.load()
    page.d.execute_script(WATCH)
    started = time.monotonic()
    page.d.execute_script(PASTE, "\n".join(lines) + "\n")
    page.field().send_keys("Kr")
    typed = page.value()
    page.field().clear()
    page.idle()
    seconds = time.monotonic() - started
    watch = page.d.execute_script("return watch;")
    expected = WELCOME + "".join("> " + ANSWERS[line] for line in lines) + "> "
    got = page.console_text()
    checks.check(got == expected.encode(), "100,000 pasted lines answered line by line",
                 "" if got == expected.encode() else first_difference(expected.encode(), got))
    checks.check(watch["ticks"] >= 2, "the page yields to the event loop while it answers them",
                 f"{watch['ticks']} timer ticks got through")
    checks.check(typed == "Kr", "the page takes keys while it answers them", repr(typed))
    print(f"info 100,000 pasted lines: answered in {seconds:.1f} s, longest time the page was "
          f"busy at once {watch['longest']:.0f} ms")
    page.type_line("Kr")
    checks.check(page.console_text().endswith(b"> " + ANSWERS["Kr"].encode() + b"> "),
                 "the page answers a typed line after them")


def check_history(page: Page, checks: Checks):
    page.load()
    for line in ("Kr", "C H4", "C H4", "   ", "12 mg H2"):
        page.type_line(line)
    field = page.field()
    field.send_keys("draft")
    seen = []
    for key in (Keys.UP, Keys.UP, Keys.UP, Keys.UP, Keys.DOWN, Keys.DOWN, Keys.DOWN, Keys.DOWN):
        field.send_keys(key)
        seen.append(page.value())
    checks.check(seen == ["12 mg H2", "C H4", "Kr", "Kr", "C H4", "12 mg H2", "draft", "draft"],
                 "Up and Down walk the history (no blank lines, no repeats) back to the draft",
                 repr(seen))
    field.send_keys(Keys.UP, Keys.ENTER)
    page.idle()
    checks.check(page.console_text().endswith(b"> " + ANSWERS["12 mg H2"].encode() + b"> "),
                 "a line taken from the history is answered")


def check_dialogues(page: Page, checks: Checks):
    page.load()
    prompts = []
    for line in ("boyle", "100", "2", "", "4"):
        page.type_line(line)
        prompts.append(page.text_of("prompt"))
    checks.check(prompts == ["Pressure 1: ", "Volume 1: ", "Pressure 2: ", "Volume 2: ", "> "],
                 "a dialogue asks with its own prompts", repr(prompts))
    checks.check(page.console_text().endswith(b"Volume 2: \nPressure 2: 50.0\n\n\n> "),
                 "the dialogue's answer")

    page.type_line("charles")
    page.type_line("300")
    checks.check(page.shown("abandon"), "a button to abandon the dialogue is shown")
    page.field().send_keys("2")
    page.field().send_keys(Keys.ESCAPE)
    page.idle()
    checks.check(page.console_text().endswith(b"Temperature 1: Volume 1: \n> ")
                 and page.text_of("prompt") == "> " and page.value() == ""
                 and not page.shown("abandon"),
                 "Escape abandons the dialogue as Ctrl-C does at the console")
    page.type_line("Kr")
    checks.check(page.console_text().endswith(b"\n> " + ANSWERS["Kr"].encode() + b"> "),
                 "the next line is a query again")

    page.type_line("law")
    checks.check(page.text_of("prompt") == "> " and page.shown("abandon"), "the law menu")
    page.d.find_element(By.ID, "abandon").click()
    page.type_line("C H4")
    checks.check(page.console_text().endswith(
        b"4. Ideal gas Law (just one state)\n\n> \n> " + ANSWERS["C H4"].encode() + b"> "),
        "the button abandons the law menu")


def check_hint(page: Page, checks: Checks):
    page.load()
    page.type_line("H2O")
    checks.check(page.shown("hint") and page.text_of("hint-read") == "H2"
                 and page.text_of("hint-suggestion") == "H2 O",
                 'a hint beside "H2O": read as "H2", try "H2 O"')
    checks.check(page.console_text().endswith(
        b"> Compound: H2 (diatomic hydrogen)\nFormula weight: 2.0158801\n\n> "),
        "the answer itself is the console's")
    page.d.find_element(By.ID, "hint-use").click()
    checks.check(page.value() == "H2 O", "clicking the hint puts its spelling into the input line",
                 repr(page.value()))
    page.field().send_keys(Keys.ENTER)
    page.idle()
    checks.check(not page.shown("hint") and b"> Compound: H2 O (water" in page.console_text(),
                 "the spelling is answered, and the hint goes")
    page.type_line("Ca3(PO4)2")
    page.field().send_keys(Keys.ARROW_RIGHT)
    checks.check(page.value() == "Ca3 (P O4)2", "the right arrow on an empty line takes the hint",
                 repr(page.value()))
    page.field().clear()
    page.type_line("Kr")
    checks.check(not page.shown("hint"), "no hint beside an element")


def check_usual_hints(page: Page, checks: Checks):
    """Formulas as chemists write them get the console's spelling as a hint:
    read in part, read with a letter's case folded, no formula at all, and
    the formula of an amount."""
    cases = [
        # line, what was read as shown (the quotes are the style's), the spelling offered
        ("CO2", "Read as Co2, cobalt.", "C O2"),
        ("NaCl", "No formula in the spaced spelling.", "Na Cl"),
        ("18 g H2O", "Read as 18 g H2.", "18 g H2 O"),
        ("CuSO4·5H2O", "No formula in the spaced spelling.", "Cu S O4 (H2 O)5"),
    ]
    page.load()
    for line, read, suggestion in cases:
        page.type_line(line)
        shown = page.d.execute_script("""
          const said = [...document.querySelectorAll('#hint > span')].filter((e) => !e.hidden);
          return [!document.getElementById('hint').hidden, said.map((e) => e.textContent).join(''),
                  document.getElementById('hint-suggestion').textContent];""")
        checks.check(shown == [True, read, suggestion], f"a hint beside {line!r}", repr(shown))


def check_text_stays_text(page: Page, checks: Checks):
    page.load()
    foreign = page.d.execute_script(
        "return performance.getEntriesByType('resource').map((e) => e.name)"
        ".filter((url) => new URL(url).origin !== location.origin);")
    checks.check(foreign == [], "nothing is fetched from another origin", repr(foreign))
    page.type_line("Kr")
    checks.check(page.text_of("announcer").startswith("Krypton (Kr)\nAtomic weight:"),
                 "the answer is announced to screen readers", repr(page.text_of("announcer")))
    page.type_line('<img src=x onerror="document.title=1"><b>Kr</b>')
    markup = page.d.execute_script(
        "return document.querySelector('#transcript img, #transcript b') !== null"
        " || document.title === '1';")
    checks.check(not markup and b"> Error: bad query." in page.console_text(),
                 "typed markup is shown as text")


def check_offline(page: Page, checks: Checks, server: Server):
    page.load()
    registered = page.d.execute_async_script(
        "const done = arguments[0];"
        "navigator.serviceWorker.ready.then(() => caches.open('alembra-page'))"
        ".then((c) => c.keys()).then((k) => done(k.length), () => done(0));")
    server.stop()
    page.type_line("Kr")
    checks.check(page.console_text().endswith(ANSWERS["Kr"].encode() + b"> "),
                 "the loaded page answers with the server gone")
    page.load()
    page.type_line("C H4")
    checks.check(registered >= 6 and page.console_text().endswith(ANSWERS["C H4"].encode() + b"> "),
                 "the page opens again without the server", f"{registered} files kept")


# Every worker the page starts, kept where the test can reach it, so that
# one can be made to fail as a worker does when its engine runs out of memory.
KEEP_WORKERS = """
window.test_workers = [];
// A typed line whose feed is held back from the worker for a minute, as if
// the engine took that long over it: no line the engine reads takes more than
// a second, and the page's offer to stop a line needs one that does.
window.test_slow_line = null;
const PageWorker = window.Worker;
window.Worker = class extends PageWorker {
  constructor(...args) { super(...args); window.test_workers.push(this); }
  postMessage(message, ...rest) {
    const slow = window.test_slow_line;
    if (message && message.op === 'feed' && slow !== null && message.items.some((i) => i.typed === slow)) {
      setTimeout(() => super.postMessage(message, ...rest), 60000);
      return;
    }
    super.postMessage(message, ...rest);
  }
};
"""

AXE = Path(__file__).resolve().parent / "node_modules" / "axe-core" / "axe.min.js"


def audit(page: Page, checks: Checks, when: str):
    """An axe-core audit of the page as it stands: no violation at all."""
    if not page.d.execute_script("return typeof axe !== 'undefined';"):
        page.d.execute_script(AXE.read_text())
    found = page.d.execute_async_script(
        "const done = arguments[0];"
        "axe.run(document, {resultTypes: ['violations']})"
        ".then((r) => done(r.violations.map((v) => `${v.impact} ${v.id}: ` +"
        " v.nodes.map((n) => n.target.join(' ')).join(', '))), (e) => done([String(e)]));")
    checks.check(found == [], f"no accessibility violation {when}", "; ".join(found))


def check_first_visit(page: Page, checks: Checks):
    page.load()
    shown = page.d.execute_script("""
      const visible = (e) => e && e.getClientRects().length > 0;
      return {
        examples: [...document.querySelectorAll('.example')].filter(visible).map((b) => b.dataset.line),
        placeholder: document.getElementById('line').placeholder,
        note: visible(document.getElementById('spelling')) ? document.getElementById('spelling').textContent : '',
        title: document.title + ' ' + document.querySelector('.masthead').textContent,
      };""")
    checks.check(shown["examples"] == ["Kr", "C6 H12 O6", "12 mg H2", "boyle"],
                 "examples to click: an element, a compound, an amount, a gas law",
                 repr(shown["examples"]))
    checks.check(shown["placeholder"] != "", "the input line has a placeholder")
    note = " ".join(shown["note"].split())
    checks.check(all(f"“{s}”" in note or f'"{s}"' in note or s in note
                     for s in ("H2 O", "Na Cl", "C O2", "18 g H2 O")),
                 "a visible note on spelling formulas, amounts included", note)
    checks.check("molar mass" in shown["title"].lower(), "the page says molar mass")
    audit(page, checks, "on a first visit")
    page.d.find_element(By.CSS_SELECTOR, '.example[data-line="C6 H12 O6"]').click()
    page.idle()
    checks.check(page.console_text().endswith(
        b"> Compound: C6 H12 O6 (glucose, a simple sugar)\nFormula weight: 180.15768\n\n> "),
        "a click on an example answers it")
    page.d.find_element(By.CSS_SELECTOR, '.example[data-line="boyle"]').click()
    page.idle()
    disabled = page.d.execute_script(
        "return [...document.querySelectorAll('.example')].every((b) => b.disabled);")
    checks.check(page.text_of("prompt") == "Pressure 1: " and disabled,
                 "the gas-law example starts its dialogue, and the examples wait for it")


def check_answer_tools(page: Page, checks: Checks):
    page.load()
    page.d.execute_cdp_cmd("Browser.grantPermissions", {
        "origin": page.url.rstrip("/"), "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    page.type_line("C6 H12 O6")
    page.type_line("12 mg H2")
    page.type_line("H2O")
    copies = page.d.find_elements(By.CSS_SELECTOR, "#transcript .aside .copy")
    checks.check(len(copies) == 3, "a copy button under each answer", f"{len(copies)} buttons")
    copies[0].click()
    copied = page.d.execute_async_script(
        "const done = arguments[0]; setTimeout(() => navigator.clipboard.readText().then(done, (e) => done(String(e))), 100);")
    checks.check(copied == "Compound: C6 H12 O6 (glucose, a simple sugar)\nFormula weight: 180.15768",
                 "the copy button copies its answer, without the prompt", repr(copied))
    tables = page.d.execute_script("""
      return [...document.querySelectorAll('#transcript table.composition')].map((t) =>
        [...t.rows].map((r) => [...r.cells].map((c) => c.textContent)));""")
    glucose = tables[0] if tables else []
    checks.check(len(tables) >= 1 and glucose[0] == ["Element", "Count", "Mass (g/mol)", "Mass %"]
                 and [row[0] for row in glucose[1:]] == ["C", "H", "O"],
                 "a composition table under a formula's answer", repr(tables[:1]))
    checks.check(page.console_text().endswith(b"Formula weight: 2.0158801\n\n> "),
                 "the tables and buttons are no part of the console's bytes")
    audit(page, checks, "with answers, their tables and a hint")


def check_links(page: Page, checks: Checks):
    kr = ANSWERS["Kr"].encode()
    for query, name in (("?q=Kr", "?q="), ("#q=Kr", "#q=")):
        page.load(query)
        checks.check(page.console_text() == (WELCOME + "> " + ANSWERS["Kr"] + "> ").encode(),
                     f"a link with {name} opens the page with its line answered")
    page.load()
    page.type_line("C H4")
    page.type_line("12 mg H2")
    address = page.d.execute_script("return location.search;")
    checks.check(address == "?q=12+mg+H2", "the query is put into the address", address)
    page.d.back()
    page.idle()
    checks.check(page.console_text().endswith(b"> " + ANSWERS["C H4"].encode() + b"> ")
                 and page.d.execute_script("return location.search;") == "?q=C+H4",
                 "Back walks to the query before and answers it")
    page.d.forward()
    page.idle()
    checks.check(page.console_text().endswith(b"> " + ANSWERS["12 mg H2"].encode() + b"> "),
                 "Forward walks to the next query and answers it")
    # 100 KB goes after the #, which no server gets to see: a request line that
    # long is more than an HTTP server takes.
    hostile = [
        ("markup", "?", '<img src=x onerror="document.title=1"><b>Kr</b>'),
        ("a NUL", "?", "Kr\0"),
        ("100 KB of text", "#", "x" * 100000),
    ]
    for name, mark, line in hostile:
        page.load(mark + urllib.parse.urlencode({"q": line}))
        markup = page.d.execute_script(
            "return document.querySelector('#transcript img, #transcript b') !== null"
            " || document.title === '1';")
        got = page.console_text()
        checks.check(not markup and got.startswith((WELCOME + "> ").encode())
                     and got.endswith(b"> Error: bad query. Have you read the manual?\n\n> "),
                     f"a link with {name} is shown as text and answered")
    page.load("?" + urllib.parse.urlencode({"q": "Kr\nquit"}))
    checks.check(page.console_text() == (WELCOME + "> ").encode() and not page.ended(),
                 "a link of several lines is refused")
    del kr


def check_worker(page: Page, checks: Checks):
    """A line that takes seconds runs beside the page, which goes on taking
    keys and can stop it; a worker that fails is replaced, and says so."""
    page.load()
    page.type_line("boyle")
    # A line that the worker gets only after a minute (KEEP_WORKERS).
    slow = "7/3"
    page.d.execute_script("window.test_slow_line = arguments[0];", slow)
    page.d.execute_cdp_cmd("Input.insertText", {"text": slow})
    page.field().send_keys(Keys.ENTER)
    page.field().send_keys("Kr")
    typed = page.value()
    page.wait("!document.getElementById('progress').hidden", "the offer to stop the line", 10)
    checks.check(typed == "Kr", "the page takes keys while a line is worked on", repr(typed))
    page.field().clear()
    page.field().send_keys(Keys.ESCAPE)
    page.idle()
    stopped = page.d.execute_script(
        "return [...document.querySelectorAll('#transcript .stopped')].map((e) => e.textContent);")
    checks.check(len(stopped) == 1 and "not answered" in stopped[0] and page.text_of("prompt") == "Pressure 1: ",
                 "Escape stops it, and the dialogue goes on where it was", repr(stopped))
    page.d.execute_script("window.test_slow_line = null;")
    for line in ("100", "2", "", "4"):
        page.type_line(line)
    checks.check(page.console_text().endswith(b"Volume 2: \nPressure 2: 50.0\n\n\n> "),
                 "the dialogue is answered after the stop")

    page.type_line("charles")
    page.type_line("300")
    page.d.execute_script(
        "const w = window.test_workers[window.test_workers.length - 1]; w.terminate();"
        "w.dispatchEvent(new ErrorEvent('error', {message: 'Out of memory', cancelable: true}));")
    page.wait("document.querySelectorAll('#transcript .stopped').length === 2", "the note of the restart", 10)
    page.idle()
    note = page.d.execute_script(
        "const n = document.querySelectorAll('#transcript .stopped'); return n[n.length - 1].textContent;")
    checks.check("restarted" in note and "Out of memory" in note and
                 "restarted" in page.text_of("announcer"),
                 "a worker that dies is replaced, and the page says so", repr(note))
    checks.check(page.text_of("prompt") == "Volume 1: ", "the new worker takes up the dialogue",
                 repr(page.text_of("prompt")))
    for line in ("2", "150", ""):
        page.type_line(line)
    checks.check(page.console_text().endswith(b"Volume 2: \nVolume 2: 1.0\n\n\n> "),
                 "the dialogue is answered by the new worker")


def check_phone(page: Page, checks: Checks):
    page.load()
    page.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
    page.type_line("H2O")
    m = page.d.execute_script("""
      const visible = (e) => e.getClientRects().length > 0;
      const line = document.getElementById('line');
      const small = [...document.querySelectorAll('button, .file-button')].filter(visible)
        .map((b) => [b.textContent.trim(), b.getBoundingClientRect()])
        .filter(([, r]) => r.height < 44 || r.width < 44).map(([t, r]) => `${t} ${r.width}x${r.height}`);
      const a = document.getElementById('end-input').getBoundingClientRect();
      const b = document.getElementById('entry').getBoundingClientRect();
      return {font: getComputedStyle(line).fontSize, small,
              apart: Math.max(b.top - a.bottom, a.top - b.bottom),
              height: document.body.getBoundingClientRect().height,
              visible: window.visualViewport.height};""")
    checks.check(m["font"] == "16px", "a 16 px input line on a phone", m["font"])
    checks.check(m["small"] == [], "every target at least 44 px on a phone", repr(m["small"]))
    checks.check(m["apart"] > 200, "the end of the input is away from the input line",
                 f"{m['apart']:.0f} px apart")
    page.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 390, "height": 500, "deviceScaleFactor": 1, "mobile": True})
    page.wait("Math.abs(document.body.getBoundingClientRect().height - window.visualViewport.height) < 1",
              "the layout to fit the visible part of the window", 5)
    checks.check(True, "the layout fits the part of the window an on-screen keyboard leaves")
    audit(page, checks, "on a phone")
    page.d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    motion = []
    for value in ("no-preference", "reduce"):
        page.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [
            {"name": "prefers-reduced-motion", "value": value}]})
        motion.append(page.d.execute_script(
            "return getComputedStyle(document.getElementById('hint')).animationName;"))
    page.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    checks.check(motion == ["hint-in", "none"], "prefers-reduced-motion leaves the hint unanimated",
                 repr(motion))


def check_after_quit(page: Page, checks: Checks):
    page.load()
    page.type_line("quit")
    page.wait("!document.getElementById('restart').hidden", "the session to end")
    state = page.d.execute_script("""
      const line = document.getElementById('line');
      const file = document.getElementById('file');
      return {name: line.getAttribute('aria-label'), file: file.disabled,
              file_shown: document.getElementById('file-button').getClientRects().length > 0};""")
    checks.check(state["name"] != "" and state["file"] and not state["file_shown"],
                 "after quit the input keeps its name and no file can be fed", repr(state))
    audit(page, checks, "after quit")


def screenshots(page: Page, artifacts: Path, readme: Path = None):
    page.load()
    for line in ("Kr", "C6 H12 O6", "12 mg H2", "boyle", "100", "2", "", "4", "H2O"):
        page.type_line(line)
    for dark in (False, True):
        page.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [
            {"name": "prefers-color-scheme", "value": "dark" if dark else "light"}]})
        for width, height, mobile in ((390, 844, True), (1280, 800, False)):
            page.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
            page.d.execute_script(
                "const t = document.getElementById('transcript'); t.scrollTop = t.scrollHeight;")
            name = f"page-{width}{'-dark' if dark else ''}.png"
            page.d.save_screenshot(str(artifacts / name))
            print(f"info screenshot {artifacts / name}")
            if readme is not None and not dark:
                readme.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(artifacts / name, readme / name)
                print(f"info screenshot for the README {readme / name}")
    page.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    page.type_line("law")  # the menu, with its button to abandon it
    page.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
    page.d.save_screenshot(str(artifacts / "page-390-menu.png"))
    print(f"info screenshot {artifacts / 'page-390-menu.png'}")
    page.d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


# Lines a person might type, for the answer times.
TYPED = ["Kr", "C6 H12 O6", "12 mg H2", "krypton", "36", "Ca (O H)2", "H2O", "1 mol O2",
         "Na Cl", "help", "C H4", "44 g C O2"]


def budgets(page: Page, site: Path, tarball: Path, times: list):
    size = sum(len(gzip.compress(p.read_bytes(), 9)) for p in site.rglob("*") if p.is_file())
    print(f"budget page with its wasm, gzipped: {size / 1024:.0f} KB (budget 400 KB)")
    if tarball is not None:
        print(f"budget package tarball {tarball.name}: {tarball.stat().st_size / 1024:.0f} KB "
              f"(budget 400 KB)")
    page.load()
    ready = page.ready_at()
    page.type_line("Kr")
    first = page.answer_times()[0]
    print(f"budget first answer: {ready + first:.0f} ms after the page was opened (engine ready "
          f"at {ready:.0f} ms, the answer {first:.1f} ms; budget 300 ms)")
    page.load()
    for i in range(300):
        page.type_line(TYPED[i % len(TYPED)])
    typed = sorted(page.answer_times())
    print(f"budget answers over {len(typed)} typed lines: median {statistics.median(typed):.2f} ms "
          f"(budget 5 ms), 99th percentile {typed[int(len(typed) * 0.99)]:.2f} ms (budget 16 ms), "
          f"longest {typed[-1]:.2f} ms")
    if times:
        times = sorted(times)
        print(f"info answers over the {len(times)} typed lines of the transcripts: median "
              f"{statistics.median(times):.2f} ms, 99th percentile "
              f"{times[int(len(times) * 0.99)]:.2f} ms, longest {times[-1]:.2f} ms")


def main():
    site = Path(sys.argv[1]).resolve()
    artifacts = Path(sys.argv[2]).resolve()
    artifacts.mkdir(parents=True, exist_ok=True)
    readme = Path(sys.argv[3]).resolve() if len(sys.argv) > 3 else None
    tarballs = sorted(site.parent.glob("alembra-*.tgz"))
    tarball = tarballs[-1] if tarballs else None
    checks = Checks()
    with tempfile.TemporaryDirectory() as work:
        server = Server(site)
        driver = start_browser(str(Path(work) / "profile"))
        try:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": KEEP_WORKERS})
            page = Page(driver, server.url)
            times = []
            check_transcripts(page, checks, Path(work), times)
            check_many_lines(page, checks)
            check_history(page, checks)
            check_dialogues(page, checks)
            check_hint(page, checks)
            check_usual_hints(page, checks)
            check_text_stays_text(page, checks)
            check_first_visit(page, checks)
            check_answer_tools(page, checks)
            check_links(page, checks)
            check_worker(page, checks)
            check_phone(page, checks)
            check_after_quit(page, checks)
            screenshots(page, artifacts, readme)
            budgets(page, site, tarball, times)
            check_offline(page, checks, server)
        finally:
            driver.quit()
            server.stop()
    print(f"page: {checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
