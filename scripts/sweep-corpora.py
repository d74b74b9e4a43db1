#!/usr/bin/python3
"""Runs the comparison sheet on every file of the fuzzing corpora, each in
turn as the Win regular font beside the five other demo fonts, and reports
how each run ended, its wall time and its peak resident memory.

    sweep-corpora.py [--sheet PROGRAM] [--corpora DIR] [--parallel N]
                     [--jobs N] [--sizes LIST] [--max-seconds S]
                     [--max-mb M]

A run counts as drawn (exit 0, or 1 from the gate, which is not used here),
refused (exit 2: the file is not a font FreeType opens), bounded (drawn,
with a glyph left undrawn as oversized) or bad (any other exit, a signal, or
over the time or memory limit). Exits 1 when a run was bad, 0 otherwise.
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def demo_fonts():
    """The demo font list: local name -> font file."""
    fonts = {}
    with open(os.path.join(ROOT, "scripts", "demo-fonts.txt")) as listing:
        for line in listing:
            fields = line.split()
            if len(fields) >= 2 and not fields[0].startswith("#"):
                fonts[fields[0]] = fields[1]
    return fonts


def run_one(sheet, font, arguments, work):
    """Runs the sheet with `font` as the Win regular file; returns (exit
    code or -signal, seconds, peak KiB, oversized glyphs)."""
    fonts = os.path.join(work, "fonts")
    windows = os.path.join(work, "windows")
    os.makedirs(fonts)
    os.makedirs(windows)
    for name, path in demo_fonts().items():
        os.symlink(path, os.path.join(fonts, name))
    os.remove(os.path.join(fonts, "win-tahoma.ttf"))
    os.symlink(os.path.abspath(font), os.path.join(fonts, "win-tahoma.ttf"))
    environment = dict(os.environ, WINDIR=windows)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        environment.pop(name, None)
    start = time.monotonic()
    with open(os.path.join(work, "out"), "wb") as out, \
            open(os.path.join(work, "err"), "wb") as err:
        child = subprocess.Popen([sheet, *arguments], cwd=fonts,
                                 env=environment, stdout=out, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    with open(os.path.join(work, "out"), errors="replace") as out:
        oversized = sum(" oversized, not drawn" in line for line in out)
    return code, seconds, usage.ru_maxrss, oversized


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sheet", default=os.path.join(ROOT, "build",
                                                        "glyphmere-sheet"))
    parser.add_argument("--corpora", default=os.path.join(ROOT, "..",
                                                          "shared", "corpora"))
    parser.add_argument("--parallel", type=int,
                        default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--jobs", default="2")
    parser.add_argument("--sizes", default="1,8,13,20,64,256")
    parser.add_argument("--max-seconds", type=float, default=5.0)
    parser.add_argument("--max-mb", type=float, default=512.0)
    options = parser.parse_args()
    if not os.path.isdir(options.corpora):
        print("no corpora at " + options.corpora + "; nothing to sweep")
        return 0
    files = sorted(os.path.join(folder, name)
                   for folder, _, names in os.walk(options.corpora)
                   for name in names)
    arguments = ["--sizes", options.sizes, "--weight", "both",
                 "--jobs", options.jobs, "--out", "sheet.png",
                 "--csv", "sheet.csv"]

    from concurrent.futures import ThreadPoolExecutor
    scratch = tempfile.mkdtemp(prefix="glyphmere-sweep-")

    def one(item):
        index, font = item
        work = os.path.join(scratch, str(index))
        try:
            return font, run_one(options.sheet, font, arguments, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    with ThreadPoolExecutor(options.parallel) as pool:
        results = list(pool.map(one, enumerate(files)))
    shutil.rmtree(scratch, ignore_errors=True)

    counts = {"drawn": 0, "refused": 0, "bounded": 0, "bad": 0}
    bad = []
    for font, (code, seconds, peak, oversized) in results:
        over = seconds > options.max_seconds or peak / 1024 > options.max_mb
        if code in (0, 1) and not over:
            counts["drawn"] += 1
            counts["bounded"] += oversized > 0
        elif code == 2 and not over:
            counts["refused"] += 1
        else:
            counts["bad"] += 1
            bad.append((font, code, seconds, peak))
    slowest = max(results, key=lambda r: r[1][1])
    largest = max(results, key=lambda r: r[1][2])
    print("| files | refused | drawn | of them bounded | bad | slowest | "
          "largest peak |")
    print("|---:|---:|---:|---:|---:|---|---|")
    print("| %d | %d | %d | %d | %d | %.2f s (%s) | %.0f MB (%s) |" % (
        len(results), counts["refused"], counts["drawn"], counts["bounded"],
        counts["bad"], slowest[1][1], os.path.relpath(slowest[0],
                                                      options.corpora),
        largest[1][2] / 1024, os.path.relpath(largest[0], options.corpora)))
    for font, code, seconds, peak in bad:
        print("bad: %s: exit %d, %.2f s, %.0f MB" % (
            os.path.relpath(font, options.corpora), code, seconds,
            peak / 1024))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
