#!/usr/bin/python3
"""Runs the examples of README.md and docs/*.md as a reader would type them.

A fenced block is run by its tag (docs/building.md tells writers the convention):

  console  lines beginning with "$ " are commands (a line ending in a backslash goes on to the
           next); the lines after a command, up to the next "$ " line, are what it prints: its
           standard output, then its standard error. A line of "..." alone stands for any number of
           lines. Trailing blanks and form feeds at a line's end are not compared.
  sh       the whole block runs under bash -e and must end with status 0.
  python   the whole block runs under python3 and must end with status 0; a block tagged
           "output" right after it is what it prints, compared as a console block's output.
  r        the same under Rscript, with the R package the build checked on R's library path;
           where the build has none (no R), r blocks are not run.

Any other tag (text, csv, ...) is only shown. A line "<!-- not run -->" just before a fence
(blank lines between allowed) keeps that block from running: commands that need a display,
root, the network or minutes.

The blocks of one file run in order in one scratch folder holding a copy of data/, so one block
may read what another wrote. The built programs are on PATH and the build's python/ folder on
PYTHONPATH. Every link to a file or a heading of the project must lead somewhere.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^(\s*)```([A-Za-z0-9_+-]*)\s*$")
NOT_RUN = "<!-- not run -->"
TIMEOUT = 120


class Block:
    def __init__(self, path, line, tag, text, skipped):
        self.path, self.line, self.tag, self.text, self.skipped = path, line, tag, text, skipped
        self.output = None  # the "output" block after a python block

    def where(self):
        return f"{self.path}:{self.line}"


def blocks_of(path, shown):
    """The fenced blocks of a Markdown file, each with the line its fence opens on."""
    lines = open(path, encoding="utf-8").read().split("\n")
    found = []
    i = 0
    while i < len(lines):
        match = FENCE.match(lines[i])
        if not match:
            i += 1
            continue
        indent, tag = match.group(1), match.group(2)
        start = i
        j = start - 1
        while j >= 0 and lines[j].strip() == "":
            j -= 1
        skipped = j >= 0 and lines[j].strip() == NOT_RUN
        body = []
        i += 1
        while i < len(lines) and lines[i].strip() != "```":
            body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i].lstrip())
            i += 1
        i += 1
        block = Block(shown, start + 1, tag, "\n".join(body) + "\n", skipped)
        if tag == "output" and found and found[-1].tag in ("python", "r"):
            found[-1].output = block
            continue
        found.append(block)
    return found


def matches(expected, actual):
    """Whether the lines printed match the lines shown, "..." standing for any lines."""
    if not expected:
        return not actual
    if expected[0] == "...":
        return any(matches(expected[1:], actual[k:]) for k in range(len(actual) + 1))
    return bool(actual) and expected[0] == actual[0] and matches(expected[1:], actual[1:])


def comparable(text):
    lines = [line.rstrip(" \t\f\r") for line in text.split("\n")]
    while lines and lines[-1] == "":
        lines.pop()
    return lines


def console_steps(text):
    """The commands of a console block, each with the lines shown after it."""
    steps = []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        if not lines[i].startswith("$ "):
            if lines[i].strip() and not steps:
                raise ValueError(f"a console block begins with {lines[i]!r}, not with a '$ ' command")
            if steps:
                steps[-1][1].append(lines[i])
            i += 1
            continue
        command = lines[i][2:]
        while command.endswith("\\") and i + 1 < len(lines):
            i += 1
            command = command[:-1] + "\n" + lines[i]
        steps.append((command, []))
        i += 1
    return [(command, "\n".join(shown)) for command, shown in steps]


class Done:
    """A finished command: its status, and what it printed, standard output first."""

    def __init__(self, returncode, stdout):
        self.returncode, self.stdout = returncode, stdout


def run(argv, cwd, env, stdin_text=None):
    # Standard error after standard output, so that a pipeline's messages do not land among its
    # lines in whatever order the processes happened to write them.
    done = subprocess.run(argv, cwd=cwd, env=env, input=stdin_text, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=TIMEOUT, text=True, errors="replace")
    out = done.stdout
    if out and not out.endswith("\n") and done.stderr:
        out += "\n"
    return Done(done.returncode, out + done.stderr)


def difference(shown, printed):
    return ("    shown:\n" + "".join(f"      {line}\n" for line in comparable(shown))
            + "    printed:\n" + "".join(f"      {line}\n" for line in comparable(printed)))


def run_block(block, cwd, env):
    """The empty text when the block does what the page says, else why not."""
    if block.tag == "console":
        for command, shown in console_steps(block.text):
            done = run(["bash", "-c", command], cwd, env)
            if not matches(comparable(shown), comparable(done.stdout)):
                return f"  $ {command}\n" + difference(shown, done.stdout)
        return ""
    if block.tag == "sh":
        done = run(["bash", "-e", "-o", "pipefail", "-c", block.text], cwd, env)
        if done.returncode != 0:
            return f"  exit status {done.returncode}:\n" + "".join(f"    {l}\n" for l in comparable(done.stdout))
        return ""
    program = [env["GINI_RSCRIPT"], "-"] if block.tag == "r" else [sys.executable, "-"]
    done = run(program, cwd, env, block.text)
    if done.returncode != 0:
        return f"  exit status {done.returncode}:\n" + "".join(f"    {l}\n" for l in comparable(done.stdout))
    if block.output is not None and not matches(comparable(block.output.text), comparable(done.stdout)):
        return difference(block.output.text, done.stdout)
    return ""


LINK = re.compile(r"\]\(([^)\s]+)\)")


def anchor(heading):
    """The anchor GitHub gives a heading."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def broken_links(source, name):
    """The links of a file to a file or heading of the project that is not there."""
    path = os.path.join(source, name)
    text = open(path, encoding="utf-8").read()
    broken = []
    for target in LINK.findall(text):
        if re.match(r"^[a-z]+:", target):
            continue
        file, _, fragment = target.partition("#")
        linked = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
        if not os.path.exists(linked):
            broken.append(target)
        elif fragment and linked.endswith(".md"):
            headings = re.findall(r"^#+ (.*)$", open(linked, encoding="utf-8").read(), re.M)
            if fragment not in {anchor(h) for h in headings}:
                broken.append(target)
    return broken


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", required=True, help="the project's source folder")
    parser.add_argument("--path", action="append", default=[], help="a folder of built programs")
    parser.add_argument("--pythonpath", default="", help="the build's python/ folder")
    parser.add_argument("--python", choices=["0", "1"], default="1",
                        help="0 when the build has no Python module: python blocks are not run")
    parser.add_argument("--rlib", default="",
                        help="a folder where R finds the built package giniseasonality; r blocks "
                        "are not run without it")
    parser.add_argument("files", nargs="*", help="Markdown files, relative to --source "
                        "(default README.md and docs/*.md)")
    args = parser.parse_args()

    files = args.files or ["README.md"] + sorted(
        os.path.join("docs", name) for name in os.listdir(os.path.join(args.source, "docs"))
        if name.endswith(".md"))
    env = dict(os.environ)
    env["PATH"] = os.pathsep.join([os.path.abspath(folder) for folder in args.path] + [env.get("PATH", "/usr/bin:/bin")])
    env["PYTHONPATH"] = os.path.abspath(args.pythonpath) if args.pythonpath else ""
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env["LC_ALL"] = "C.UTF-8"
    env["COLUMNS"] = "100"
    kinds = {"console", "sh"} | ({"python"} if args.python == "1" else set())
    rscript = shutil.which("Rscript")
    has_r = bool(args.rlib) and rscript and os.path.isdir(os.path.join(args.rlib, "giniseasonality"))
    if has_r:
        kinds.add("r")
        env["GINI_RSCRIPT"] = rscript
        env["R_LIBS"] = os.path.abspath(args.rlib)

    passed = failed = skipped = 0
    for name in files:
        for target in broken_links(args.source, name):
            failed += 1
            print(f"FAIL {name}: the link {target} leads nowhere", flush=True)
        blocks = blocks_of(os.path.join(args.source, name), name)
        with tempfile.TemporaryDirectory(prefix="gini-docs-") as scratch:
            for entry in os.listdir(os.path.join(args.source, "data")):
                source = os.path.join(args.source, "data", entry)
                if os.path.isfile(source):
                    shutil.copy(source, os.path.join(scratch, entry))
            os.mkdir(os.path.join(scratch, "data"))
            for entry in os.listdir(scratch):
                if entry != "data":
                    shutil.copy(os.path.join(scratch, entry), os.path.join(scratch, "data", entry))
            for block in blocks:
                if block.tag not in {"console", "sh", "python", "r"}:
                    continue
                if block.skipped or block.tag not in kinds:
                    skipped += 1
                    continue
                try:
                    why = run_block(block, scratch, env)
                except (subprocess.TimeoutExpired, ValueError) as error:
                    why = f"  {error}\n"
                if why:
                    failed += 1
                    print(f"FAIL {block.where()} ({block.tag})\n{why}", flush=True)
                else:
                    passed += 1
                    print(f"ok   {block.where()} ({block.tag})", flush=True)
    if args.python != "1":
        print("python blocks not run: this build has no Python module")
    if not has_r:
        print("r blocks not run: this build has checked no R package")
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed or passed == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
