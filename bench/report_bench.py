#!/usr/bin/python3
# The report's figures on the demo fonts.
#
# The run: the folder's size, the time the report adds to a default run
# (the run with --html against the same run without it, each the median of
# five), and the peak resident memory (the child's own maxrss, from wait4)
# of the default run with and without --html and of a report of every size
# and both weights, --sizes 1-256 --weight both --only report --html DIR.
#
# The page, in headless Chromium, for the default report and the 1-256 one:
# the time until it is ready (the load event, then the pictures of the
# cells in view decoded), opened plainly and opened on a link into the
# glyph table (its first cells shown), and the time a filter or a sort
# takes to show its result (the fragment changed, then the next frame
# painted).
#
#   bench/report_bench.py BUILD_DIR
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sheet = os.path.join(build, "glyphmere-sheet")
root = tempfile.mkdtemp(prefix="glyphmere-report-bench-")
fonts = os.path.join(root, "fonts")
subprocess.run(["bash", os.path.join(source, "scripts", "demo-fonts.sh"), fonts], check=True,
               stdout=subprocess.DEVNULL)


def run(arguments):
    """The run's wall time in seconds and its peak resident memory in MB."""
    start = time.perf_counter()
    child = subprocess.Popen([sheet, "--dir", "."] + arguments, cwd=fonts, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        raise SystemExit("the sheet failed: %s" % " ".join(arguments))
    return time.perf_counter() - start, usage.ru_maxrss / 1024


def folder_size(folder):
    names = os.listdir(folder)
    return len(names), sum(os.path.getsize(os.path.join(folder, f)) for f in names) / 1e6


plain = [run([]) for _ in range(5)]
with_report = [run(["--html", "report"]) for _ in range(5)]
big = [run(["--sizes", "1-256", "--weight", "both", "--only", "report", "--html", "big"]) for _ in range(3)]
t_plain, t_report = statistics.median(t for t, _ in plain), statistics.median(t for t, _ in with_report)
print("default run %.3f s, with --html %.3f s: the report adds %.3f s" % (t_plain, t_report, t_report - t_plain))
print("peak memory: default run %.0f MB, with --html %.0f MB (largest of five)" %
      (max(m for _, m in plain), max(m for _, m in with_report)))
print("--sizes 1-256 --weight both --only report --html: median %.2f s, peak memory %.0f MB (largest of three)" %
      (statistics.median(t for t, _ in big), max(m for _, m in big)))
for name in ("report", "big"):
    files, megabytes = folder_size(os.path.join(fonts, name))
    index = os.path.getsize(os.path.join(fonts, name, "data.js")) / 1e6
    print("folder %s: %d files, %.2f MB, its index data.js %.2f MB" % (name, files, megabytes, index))

options = webdriver.ChromeOptions()
for argument in ("--headless=new", "--force-device-scale-factor=1", "--window-size=1400,1000"):
    options.add_argument(argument)
# Chromium will not start as root inside its sandbox; users are not root.
if hasattr(os, "geteuid") and os.geteuid() == 0:
    options.add_argument("--no-sandbox")
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def ready_times(page, fragment):
    times = []
    for n in range(5):
        start = time.perf_counter()
        driver.get(page + "?%d" % n + fragment)
        while driver.execute_script("return document.body.dataset.ready || ''") != "1":
            time.sleep(0.005)
        times.append(time.perf_counter() - start)
    return times


changes = ["weight=regular&size=12&source=Ros&status=differs", "sort=diff_sum", "sort=iou&diff=1",
           "q=alef", "status=missing", "sort=diff_sum&weight=bold", ""]
for name in ("report", "big"):
    page = "file://" + os.path.join(fonts, name, "index.html")
    print("%s:" % name)
    for fragment, what in (("", "ready"), ("#weight=regular&size=12&sort=diff_sum", "first cells of a link")):
        times = ready_times(page, fragment)
        cells = driver.execute_script("return document.querySelectorAll('.cell').length")
        print("  %-22s median %.3f s, slowest %.3f s (%d cells made)" %
              (what, statistics.median(times), max(times), cells))
    for fragment in changes:
        times = []
        for _ in range(5):
            driver.execute_script("history.replaceState(null, '', location.pathname + '#x=' + Math.random());"
                                  "window.dispatchEvent(new HashChangeEvent('hashchange'))")
            times.append(driver.execute_async_script("""
                const done = arguments[1], start = performance.now();
                location.hash = arguments[0] || 'all';
                requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));""", fragment))
        print("  #%-50s median %6.1f ms, slowest %6.1f ms" % (fragment or "(all)", statistics.median(times), max(times)))
driver.quit()
shutil.rmtree(root)
