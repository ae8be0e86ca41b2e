#!/usr/bin/env python3
"""Runs the README's examples of the C, Python and SQL doors as written, each
of whose output must be the `text` block after it:

- "From C": `weigh.c` built with the section's `sh` commands, through
  pkg-config, against the library installed into a temporary prefix;
- "From Python": the `python` block, run by Debian's Python with the package
  as built here;
- "From SQL": the `sql` block, fed to the sqlite3 program in the build folder.

    readme_doors.py SOURCE_DIR BUILD_DIR"""
import os
import re
import subprocess
import sys
import tempfile

source, build = (os.path.abspath(a) for a in sys.argv[1:3])
with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
    readme = f.read()


def blocks(title):
    """The fenced blocks of the section, by language."""
    section = re.search(rf"^## {title}\n(.*?)(?=^## )", readme, re.S | re.M)
    if not section:
        raise AssertionError(f'the README has no section "{title}"')
    return {language: text
            for language, text in re.findall(r"```(\w+)\n(.*?)```\n", section.group(1), re.S)}


def run(command, **kwargs):
    out = subprocess.run(command, capture_output=True, text=True, check=False, **kwargs)
    if out.returncode != 0 or out.stderr:
        raise AssertionError(f"{command} failed:\n{out.stdout}{out.stderr}")
    return out.stdout


failed = []


def expect(title, printed, expected):
    if printed != expected:
        failed.append(f"{title}: the example printed\n{printed}\nnot\n{expected}")


with tempfile.TemporaryDirectory() as work:
    for component in ("development", "shlib"):
        run(["cmake", "--install", build, "--prefix", os.path.join(work, "prefix"),
             "--component", component])
    pc = next(os.path.join(d, f) for d, _, files in os.walk(os.path.join(work, "prefix"))
              for f in files if f == "alembra.pc")
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.dirname(pc),
               LD_LIBRARY_PATH=os.path.dirname(os.path.dirname(pc)))
    c = blocks("From C")
    program = os.path.join(work, "program")
    os.mkdir(program)
    with open(os.path.join(program, "weigh.c"), "w", encoding="utf-8") as f:
        f.write(c["c"])
    expect("From C", run(["bash", "-euo", "pipefail", "-c", c["sh"]], cwd=program, env=env),
           c["text"])

    python = blocks("From Python")
    expect("From Python",
           run(["/usr/bin/python3", "-c", python["python"]], cwd=work,
               env=dict(os.environ, PYTHONPATH=os.path.join(build, "python"))),
           python["text"])

    sql = blocks("From SQL")
    expect("From SQL", run(["sqlite3", "-batch", "-bail"], input=sql["sql"], cwd=build),
           sql["text"])

if failed:
    print("\n".join(failed))
    sys.exit(1)
print("the README's C, Python and SQL examples print what it shows")
