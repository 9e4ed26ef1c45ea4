#!/usr/bin/env python3
"""The Windows plugin gives the Linux plugin's answers: the Linux tintwell host and the
Windows tintwell.exe (under Wine) list every file of the shared corpus as JSON lines, and
every field of every file must agree.

usage: compare_answers.py LINUX-HOST WINE WINDOWS-HOST CORPUS
Exits 77 (skipped) when the corpus is absent."""
import json
import os
import subprocess
import sys


def answers(command, corpus):
    run = subprocess.run(command + ["--json", "-r", "-a", "."], cwd=corpus,
                         capture_output=True, timeout=1800, check=False)
    rows = {}
    for line in run.stdout.decode("utf-8").splitlines():
        row = json.loads(line)
        rows[row.pop("file").replace("\\", "/")] = row
    return rows


def main():
    linux_host, wine, windows_host, corpus = sys.argv[1:5]
    if not os.path.isdir(corpus):
        print(f"skipped: no corpus at {corpus}")
        return 77
    linux = answers([linux_host], corpus)
    windows = answers([wine, windows_host], corpus)
    if not linux:
        print("the Linux host listed no file")
        return 1
    problems = []
    for name in sorted(set(linux) | set(windows)):
        if name not in windows:
            problems.append(f"{name}: missing from the Windows answers")
        elif name not in linux:
            problems.append(f"{name}: missing from the Linux answers")
        else:
            for field in sorted(set(linux[name]) | set(windows[name])):
                mine, theirs = windows[name].get(field), linux[name].get(field)
                if mine != theirs:
                    problems.append(f"{name}: {field}: Windows {mine!r}, Linux {theirs!r}")
    for problem in problems[:50]:
        print(problem)
    if problems:
        print(f"{len(problems)} differences")
        return 1
    print(f"Windows answers equal Linux answers on {len(linux)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
