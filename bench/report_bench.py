#!/usr/bin/python3
# The report's figures on the demo fonts: the folder's size, the time the
# report adds to a default run (the run with --html against the same run
# without it, each the median of five), the time until the page is ready in
# headless Chromium (the load event and every picture of the cells decoded),
# and the time a filter or a sort takes to show its result (the fragment
# changed, then the next frame painted).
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
subprocess.run(["bash", os.path.join(source, "scripts", "demo-fonts.sh"), fonts], check=True)


def run(arguments):
    start = time.perf_counter()
    subprocess.run([sheet, "--dir", "."] + arguments, cwd=fonts, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


plain = statistics.median(run([]) for _ in range(5))
with_report = statistics.median(run(["--html", "report"]) for _ in range(5))
folder = os.path.join(fonts, "report")
size = sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder))
print("default run %.3f s, with --html %.3f s: the report adds %.3f s" % (plain, with_report, with_report - plain))
print("report folder: %d files, %.2f MB" % (len(os.listdir(folder)), size / 1e6))

options = webdriver.ChromeOptions()
for argument in ("--headless=new", "--force-device-scale-factor=1", "--window-size=1400,1000"):
    options.add_argument(argument)
# Chromium will not start as root inside its sandbox; users are not root.
if hasattr(os, "geteuid") and os.geteuid() == 0:
    options.add_argument("--no-sandbox")
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
page = "file://" + os.path.join(folder, "index.html")
ready = []
for n in range(5):
    start = time.perf_counter()
    driver.get(page + "?%d" % n)
    while driver.execute_script("return document.body.dataset.ready || ''") != "1":
        time.sleep(0.005)
    ready.append(time.perf_counter() - start)
print("ready in Chromium: median %.3f s, slowest %.3f s" % (statistics.median(ready), max(ready)))

changes = ["weight=regular&size=12&source=Ros&status=differs", "sort=diff_sum", "sort=iou&diff=1",
           "q=alef", "status=missing", "sort=diff_sum&weight=bold", ""]
for fragment in changes:
    times = []
    for _ in range(5):
        driver.execute_script("history.replaceState(null, '', location.pathname + '#x=' + Math.random());"
                              "window.dispatchEvent(new HashChangeEvent('hashchange'))")
        times.append(driver.execute_async_script("""
            const done = arguments[1], start = performance.now();
            location.hash = arguments[0] || 'all';
            requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));""", fragment))
    print("#%-50s median %6.1f ms, slowest %6.1f ms" % (fragment or "(all)", statistics.median(times), max(times)))
driver.quit()
shutil.rmtree(root)
