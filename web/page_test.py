#!/usr/bin/env python3
"""The browser page in headless Chromium, served over HTTP from localhost.

Types each transcript's input into the page and compares the page's
transcript with the expected output byte for byte, feeds each one as a file
too, and pastes the hostile big inputs and 100,000 lines; checks the history
keys, a dialogue, Escape in a dialogue and the law menu, the formula hint,
that text stays text, and that the page keeps working offline once loaded.
Takes screenshots at 390 and 1280 px into the artefacts folder, and prints
the page's size and answer times against their budgets (printed, not
checked: timings depend on the machine).

    page_test.py SITE_DIR ARTIFACTS_DIR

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

    def load(self):
        self.d.get(self.url)
        self.wait("!document.getElementById('line').disabled", "the engine to load")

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
    page.idle()
    seconds = time.monotonic() - started
    watch = page.d.execute_script("return watch;")
    expected = WELCOME + "".join("> " + ANSWERS[line] for line in lines) + "> "
    got = page.console_text()
    checks.check(got == expected.encode(), "100,000 pasted lines answered line by line",
                 "" if got == expected.encode() else first_difference(expected.encode(), got))
    checks.check(watch["ticks"] >= 2, "the page yields to the event loop while it answers them",
                 f"{watch['ticks']} timer ticks got through")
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
    checks.check(not page.shown("hint") and b"> Compound: H2 O (water" in page.console_text(),
                 "the spelling is answered, and the hint goes")
    page.type_line("Ca3(PO4)2")
    page.field().send_keys(Keys.ARROW_RIGHT)
    checks.check(page.value() == "Ca3 (P O4)2", "the right arrow on an empty line takes the hint",
                 repr(page.value()))
    page.field().clear()
    page.type_line("Kr")
    checks.check(not page.shown("hint"), "no hint beside an element")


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


def screenshots(page: Page, artifacts: Path):
    page.load()
    for line in ("Kr", "12 mg H2", "boyle", "100", "2", "", "4", "H2O"):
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
    page.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    page.type_line("law")  # the menu, with its button to abandon it
    page.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
    page.d.save_screenshot(str(artifacts / "page-390-menu.png"))
    print(f"info screenshot {artifacts / 'page-390-menu.png'}")
    page.d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def budgets(page: Page, site: Path, times: list):
    size = sum(len(gzip.compress(p.read_bytes(), 9)) for p in site.rglob("*") if p.is_file())
    print(f"budget page with its wasm, gzipped: {size / 1024:.0f} KB (budget 400 KB)")
    page.load()
    ready = page.ready_at()
    page.type_line("Kr")
    first = page.answer_times()[0]
    print(f"budget first answer: {ready + first:.0f} ms after the page was opened (engine ready "
          f"at {ready:.0f} ms, the answer {first:.1f} ms; budget 300 ms)")
    if times:
        times = sorted(times)
        print(f"budget later answers over {len(times)} typed lines: median "
              f"{statistics.median(times):.2f} ms, 95th percentile "
              f"{times[int(len(times) * 0.95)]:.2f} ms, longest {times[-1]:.2f} ms (budget 5 ms)")


def main():
    site = Path(sys.argv[1]).resolve()
    artifacts = Path(sys.argv[2]).resolve()
    artifacts.mkdir(parents=True, exist_ok=True)
    checks = Checks()
    with tempfile.TemporaryDirectory() as work:
        server = Server(site)
        driver = start_browser(str(Path(work) / "profile"))
        try:
            page = Page(driver, server.url)
            times = []
            check_transcripts(page, checks, Path(work), times)
            check_many_lines(page, checks)
            check_history(page, checks)
            check_dialogues(page, checks)
            check_hint(page, checks)
            check_text_stays_text(page, checks)
            screenshots(page, artifacts)
            budgets(page, site, times)
            check_offline(page, checks, server)
        finally:
            driver.quit()
            server.stop()
    print(f"page: {checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
