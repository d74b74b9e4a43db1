#!/usr/bin/python3
# The README's pictures of the report: docs/report.png (the glyph table,
# sorted by diff_sum at 20 px) and docs/pixel-view.png (the
# inspector on one glyph), from a report on the demo fonts shown in headless
# Chromium at one device pixel a CSS pixel.
#
#   scripts/report-screenshots.py BUILD_DIR
import os
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
root = tempfile.mkdtemp(prefix="glyphmere-report-shots-")
fonts = os.path.join(root, "fonts")
subprocess.run(["bash", os.path.join(source, "scripts", "demo-fonts.sh"), fonts], check=True)
subprocess.run([os.path.join(build, "glyphmere-sheet"), "--dir", ".", "--html", "report", "--only", "report"],
               cwd=fonts, check=True, stdout=subprocess.DEVNULL)
options = webdriver.ChromeOptions()
for argument in ("--headless=new", "--force-device-scale-factor=1", "--window-size=1280,900",
                 "--hide-scrollbars"):
    options.add_argument(argument)
# Chromium will not start as root inside its sandbox; users are not root.
if hasattr(os, "geteuid") and os.geteuid() == 0:
    options.add_argument("--no-sandbox")
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
page = "file://" + os.path.join(fonts, "report", "index.html")


def show(fragment, script=""):
    driver.get(page + "#" + fragment)
    while driver.execute_script("return document.body.dataset.ready || ''") != "1":
        time.sleep(0.02)
    if script:
        driver.execute_script(script)
    time.sleep(0.3)


show("size=20&weight=regular&sort=diff_sum", "document.getElementById('glyphs').scrollIntoView()")
driver.save_screenshot(os.path.join(source, "docs", "report.png"))
show("cell=20,regular,U+05E9,Ros")
driver.execute_script("document.getElementById('inspector').scrollTop = 0")
driver.save_screenshot(os.path.join(source, "docs", "pixel-view.png"))
driver.quit()
shutil.rmtree(root)
