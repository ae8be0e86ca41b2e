#!/usr/bin/env python3
"""Runs the README's library example as a reader would, with nothing but its
own commands and files: the install into $HOME/.local from a fresh copy of
the source tree, then the program built against it through CMake and through
pkg-config. Each build's run must end with the output the README shows.

    readme_library.py SOURCE_DIR

The README's section "The library" is read in order: the first `sh` block
runs in the source copy, each `cpp` or `cmake` block is written to the file
named in backticks just before it, the later `sh` blocks run in that
program's folder, and the `text` block is what each of them must print last.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def library_blocks(readme):
    """The fenced blocks of the section, as (language, file name, text)."""
    section = re.search(r"^## The library\n(.*?)^## ", readme, re.S | re.M)
    if not section:
        raise AssertionError('the README has no section "The library"')
    blocks = []
    for m in re.finditer(r"((?:[^\n]*\n)*?)```(\w+)\n(.*?)```\n", section.group(1), re.S):
        before, language, text = m.groups()
        names = re.findall(r"`([^`\s]+)`", before)
        blocks.append((language, names[-1] if names else None, text))
    return blocks


def copy_source(source, target):
    """The files of the source tree that git knows or would add, no build."""
    listed = subprocess.run(
        ["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        capture_output=True, check=True).stdout.split(b"\0")
    for name in filter(None, listed):
        path = os.fsdecode(name)
        if not os.path.isfile(os.path.join(source, path)):
            continue  # deleted in the work tree
        os.makedirs(os.path.join(target, os.path.dirname(path)), exist_ok=True)
        shutil.copy2(os.path.join(source, path), os.path.join(target, path))


def run(commands, cwd, env):
    p = subprocess.run(["bash", "-euo", "pipefail", "-c", commands], cwd=cwd, env=env,
                       capture_output=True, text=True, timeout=900)
    if p.returncode != 0:
        raise AssertionError("the README's commands failed in %s:\n%s\n%s%s"
                             % (cwd, commands, p.stdout[-3000:], p.stderr[-3000:]))
    return p.stdout


def main():
    source = sys.argv[1]
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        blocks = library_blocks(f.read())
    languages = [language for language, _, _ in blocks]
    if languages.count("sh") < 3 or "cpp" not in languages or "text" not in languages:
        raise AssertionError("unexpected blocks in \"The library\": %r" % languages)

    with tempfile.TemporaryDirectory() as work:
        home = os.path.join(work, "home")
        tree = os.path.join(work, "alembra")
        program = os.path.join(work, "program")
        for d in (home, tree, program):
            os.makedirs(d)
        copy_source(source, tree)
        env = dict(os.environ, HOME=home)
        env.pop("PKG_CONFIG_PATH", None)
        env.pop("CMAKE_PREFIX_PATH", None)
        # "-j$(nproc)" as written, on a machine whose cores the other tests
        # share.
        env["BASH_FUNC_nproc%%"] = "() { echo 4; }"

        outputs = []
        expected = None
        install_done = False
        for language, name, text in blocks:
            if language == "sh" and not install_done:
                run(text, tree, env)
                install_done = True
            elif language == "sh":
                outputs.append((text, run(text, program, env)))
            elif language in ("cpp", "cmake"):
                if not name:
                    raise AssertionError("no file name before the %s block" % language)
                with open(os.path.join(program, name), "w", encoding="utf-8") as f:
                    f.write(text)
            elif language == "text":
                expected = text
        for commands, out in outputs:
            if not out.endswith(expected):
                raise AssertionError("after\n%s\nthe output ends\n%s\ninstead of\n%s"
                                     % (commands, out[-500:], expected))
    print("the README's library example builds and runs as written (%d ways)" % len(outputs))


if __name__ == "__main__":
    main()
