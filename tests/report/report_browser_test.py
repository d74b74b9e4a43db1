#!/usr/bin/python3
# The sheet's HTML report in a real browser: a report made on the fixture
# fonts with its CSV beside it, opened from file:// in headless Chromium
# and driven through selenium. What the page shows is checked against the
# CSV the same run wrote and against FreeType itself (the freetype-py
# binding over the system library, a path of its own to the pixels), never
# against the page's own data file.
#
#   report_browser_test.py SHEET FIXTURE_DIR ARTIFACT_DIR
#
# Exits 77 (skipped) when Chromium, its driver, selenium or freetype-py is
# missing. Screenshots of failed cases are kept in ARTIFACT_DIR.

import base64
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

SKIP = 77
CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
try:
    import freetype
    from fontTools.ttLib import TTFont
    from selenium import webdriver
    from selenium.webdriver.support.ui import WebDriverWait
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError as missing:
    print("skipped: %s" % missing)
    sys.exit(SKIP)
def start_browser():
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--force-device-scale-factor=1",
                     "--window-size=1400,1000", "--disable-gpu"):
        options.add_argument(argument)
    # Chromium will not start as root inside its sandbox; users are not root.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.binary_location = CHROMIUM
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def wait_ready(driver):
    deadline = time.time() + 20
    while driver.execute_script("return document.body.dataset.ready || ''") != "1":
        if time.time() > deadline:
            raise AssertionError("the page never became ready")
        time.sleep(0.05)


def cell_counts(driver):
    """The page's cells counted by source and status, "Ros same": 12."""
    build_all(driver)
    return driver.execute_script("""
        const n = {};
        for (const c of document.querySelectorAll('.cell')) {
          const k = c.dataset.source + ' ' + c.dataset.status; n[k] = (n[k] || 0) + 1;
        }
        return n;""")


def row_counts(rows):
    """The glyph table's rows counted as cell_counts counts the cells."""
    counts = {}
    for row in rows:
        key = row["source"] + " " + row["status"]
        counts[key] = counts.get(key, 0) + 1
    return counts


def report_data(folder):
    """The report's index as JSON: the sheet writes every string as a
    JSON-compatible literal, assigned to one global."""
    with open(os.path.join(folder, "data.js"), encoding="ascii") as data:
        text = data.read()
    return json.loads(text[text.index("{"):text.rindex("}") + 1])


PART_CALL = "glyphmereReportPart("


def report_part(folder, name):
    """A part of the report's data as JSON: a comment line, then the page's
    registration function called with one object."""
    with open(os.path.join(folder, name), encoding="ascii") as data:
        text = data.read()
    start = text.index(PART_CALL) + len(PART_CALL)
    end = text.rindex(");")
    if text[end:].strip() != ");":
        raise AssertionError("%s: text after the call" % name)
    return json.loads(text[start:end])


def build_all(driver):
    """Every chunk of the glyph table and every section of the text shown
    made, as scrolling through the page makes them; the scroll put back."""
    driver.execute_async_script("""
        const done = arguments[arguments.length - 1], y = window.scrollY;
        (async () => {
          const deadline = performance.now() + 20000;
          for (;;) {
            const next = document.querySelector('#table .chunk:not(.built), .text-part:not(.built):not([hidden])');
            if (!next || performance.now() > deadline) break;
            next.scrollIntoView();
            await new Promise(r => setTimeout(r, 30));
          }
          window.scrollTo(0, y);
          done();
        })();""")


if not (os.access(CHROMIUM, os.X_OK) and os.access(DRIVER, os.X_OK)):
    print("skipped: chromium and chromium-driver are needed")
    sys.exit(SKIP)

SHEET, FIXTURES, ARTIFACTS = (os.path.abspath(p) for p in sys.argv[1:4])
del sys.argv[1:4]

# The Variants set: each local file a fixture whose glyphs are known to be
# the same as, shifted from, different from or missing against the base.
FONTS = [("win-tahoma.ttf", "base"), ("win-tahomabd.ttf", "base"),
         ("ros-tahoma.ttf", "same"), ("ros-tahomabd.ttf", "differs"),
         ("wine-tahoma.ttf", "shifted"), ("wine-tahomabd.ttf", "missing")]
SIZES = [8, 12, 20]


def fixture(local):
    return os.path.join(FIXTURES, "sheet-%s.ttf" % dict(FONTS)[local])


def freetype_coverage(path, size, codepoint):
    """The glyph as FreeType renders it with the view's flags: a map from
    (x, y) from the pen origin, y downward, to coverage."""
    face = freetype.Face(path)
    face.set_pixel_sizes(0, size)
    face.load_char(codepoint, freetype.FT_LOAD_DEFAULT)
    face.glyph.render(freetype.FT_RENDER_MODE_NORMAL)
    bitmap = face.glyph.bitmap
    assert bitmap.pixel_mode == freetype.FT_PIXEL_MODE_GRAY
    left, top = face.glyph.bitmap_left, face.glyph.bitmap_top
    pixels = {}
    for row in range(bitmap.rows):
        for column in range(bitmap.width):
            pixels[(left + column, row - top)] = bitmap.buffer[row * bitmap.pitch + column]
    return pixels


def freetype_glyph(path, size, codepoint):
    """The glyph as FreeType renders it with the view's flags: its coverage
    as freetype_coverage gives it, its bitmap's place (left, top, width,
    rows) and its advance in whole pixels."""
    face = freetype.Face(path)
    face.set_pixel_sizes(0, size)
    face.load_char(codepoint, freetype.FT_LOAD_DEFAULT)
    face.glyph.render(freetype.FT_RENDER_MODE_NORMAL)
    bitmap = face.glyph.bitmap
    return (freetype_coverage(path, size, codepoint),
            (face.glyph.bitmap_left, face.glyph.bitmap_top, bitmap.width, bitmap.rows),
            face.glyph.advance.x >> 6)


def decode_png(data):
    """An 8-bit RGB or RGBA PNG without interlace, as the browser's
    screenshots are: (width, height, rows of 0xRRGGBB)."""
    import struct
    import zlib
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    n = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * n
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - n] if i >= n else 0
            b = previous[i]
            c = previous[i - n] if i >= n else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([line[x * n] << 16 | line[x * n + 1] << 8 | line[x * n + 2] for x in range(width)])
        previous = line
    return width, height, rows


class Report(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="glyphmere-report-")
        fonts = os.path.join(cls.root, "fonts")
        windows = os.path.join(cls.root, "windows")
        os.makedirs(fonts)
        os.makedirs(windows)
        for local, _ in FONTS:
            shutil.copy(fixture(local), os.path.join(fonts, local))
        env = dict(os.environ, WINDIR=windows)
        run = subprocess.run(
            [SHEET, "--sizes", ",".join(map(str, SIZES)), "--html", "report", "--csv", "glyphs.csv",
             "--only", "report"], cwd=fonts, env=env, capture_output=True, text=True)
        if run.returncode != 0:
            raise AssertionError("the sheet failed: %d %s" % (run.returncode, run.stderr))
        with open(os.path.join(fonts, "glyphs.csv")) as table:
            cls.rows = list(csv.DictReader(table))
        cls.summary = run.stdout.splitlines()
        cls.page = "file://" + os.path.join(fonts, "report", "index.html")
        cls.fonts = fonts
        cls.driver = start_browser()
        cls.driver.get(cls.page)
        wait_ready(cls.driver)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.root, ignore_errors=True)

    def tearDown(self):
        # The failures so far, this case's subtests' included: a failed
        # case's screenshot is kept.
        result = self._outcome.result
        if any(getattr(test, "test_case", test) is self for test, _ in result.failures + result.errors):
            os.makedirs(ARTIFACTS, exist_ok=True)
            self.driver.save_screenshot(os.path.join(ARTIFACTS, self.id().split(".")[-1] + ".png"))

    # ---- reading the page

    def go(self, fragment):
        """The page with a new fragment: no reload, the page follows it."""
        self.driver.execute_script("if (document.getElementById('inspector').open)"
                                   " document.getElementById('inspector').close();")
        # The dialog's close event comes later, as a task of its own, and
        # takes "cell=" out of the fragment: it must not take it out of the
        # next one.
        WebDriverWait(self.driver, 10).until(
            lambda d: "cell=" not in d.execute_script("return location.hash"))
        self.driver.get(self.page + "#" + fragment)
        time.sleep(0.05)

    def shown_cells(self):
        """(size, weight, codepoint, source) of each cell shown, in page order."""
        build_all(self.driver)
        return [tuple(x) for x in self.driver.execute_script("""
            return Array.from(document.querySelectorAll('.cell'))
              .filter(c => c.checkVisibility({visibilityProperty: true}))
              .map(c => [c.dataset.size, c.dataset.weight, c.dataset.codepoint, c.dataset.source]);""")]

    def key(self, row):
        return (row["size"], row["weight"], row["codepoint"], row["source"])

    def open_cell(self, size, weight, codepoint, source):
        key = "%d,%s,%s,%s" % (size, weight, codepoint, source)
        self.go("cell=" + key)
        self.assertTrue(self.driver.execute_script("return document.getElementById('inspector').open"))
        # Drawn once its size and weight's part is in.
        WebDriverWait(self.driver, 10).until(
            lambda d: d.execute_script("return document.getElementById('i-pixels').dataset.cell") == key)

    def canvas_pixel(self, x, y):
        """The colour the inspector shows at pixel (x, y) from the pen origin:
        the middle of its square."""
        return self.driver.execute_script("""
            const c = document.getElementById('i-pixels'), p = +c.dataset.scale;
            const px = (arguments[0] - c.dataset.left) * p + (p >> 1);
            const py = (arguments[1] - c.dataset.top) * p + (p >> 1);
            return Array.from(c.getContext('2d').getImageData(px, py, 1, 1).data.slice(0, 3));""", x, y)

    def hover(self, x, y):
        canvas = self.driver.find_element(By.ID, "i-pixels")
        scale = int(canvas.get_attribute("data-scale"))
        left = int(canvas.get_attribute("data-left"))
        top = int(canvas.get_attribute("data-top"))
        width, height = canvas.size["width"], canvas.size["height"]
        cx = (x - left) * scale + scale // 2 - width // 2
        cy = (y - top) * scale + scale // 2 - height // 2
        ActionChains(self.driver).move_to_element_with_offset(canvas, cx, cy).perform()
        readout = self.driver.find_element(By.ID, "i-readout")
        return (int(readout.get_attribute("data-x")), int(readout.get_attribute("data-y")),
                int(readout.get_attribute("data-source")), int(readout.get_attribute("data-reference")))

    # ---- the cases

    def test_loads_without_errors_and_every_image_decodes(self):
        errors = [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])
        # Every picture the cells use, decoded by the browser itself.
        self.go("")
        build_all(self.driver)
        failed = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const urls = new Set();
            for (const e of document.querySelectorAll('.pic')) {
              const m = getComputedStyle(e).backgroundImage.match(/url\\("(.*)"\\)/);
              urls.add(m ? m[1] : 'none');
            }
            Promise.all(Array.from(urls).map(u => {
              const i = new Image(); i.src = u;
              return i.decode().then(() => i.naturalWidth > 0 ? null : u, () => u);
            })).then(r => done(r.filter(x => x).concat(urls.size ? [] : ['no pictures'])));""")
        self.assertEqual(failed, [])
        # Every image has a text alternative.
        unnamed = self.driver.execute_script("""
            return Array.from(document.querySelectorAll('img, canvas, [role=img]'))
              .filter(e => !(e.getAttribute('alt') || e.getAttribute('aria-label') || '').trim())
              .map(e => e.outerHTML.slice(0, 80));""")
        self.assertEqual(unnamed, [])

    def test_every_glyphs_coverage_is_freetypes(self):
        # Each glyph's row of the data file against FreeType: its box and
        # every byte of its coverage, decoded by Python's own base64.
        folder = os.path.join(self.fonts, "report")
        glyphs = []
        for group in report_data(folder)["groups"]:
            glyphs += report_part(folder, group[4])["rows"]
        self.assertEqual(len(glyphs), len(self.rows))
        lengths = set()
        for row, glyph in zip(self.rows, glyphs):
            if glyph[0] in ("failed", "oversized"):
                continue
            with self.subTest(row=self.key(row)):
                font = [n for n, _ in FONTS if n.startswith(row["source"].lower() + "-tahoma" +
                                                             ("bd" if row["weight"] == "bold" else "") + ".")][0]
                pixels = freetype_coverage(fixture(font), int(row["size"]), int(row["codepoint"][2:], 16))
                left, top, width, rows = glyph[3:7]
                coverage = base64.b64decode(glyph[-1])
                self.assertEqual(len(coverage), width * rows)
                lengths.add(len(coverage) % 3)
                decoded = {(left + i % width, i // width - top): v for i, v in enumerate(coverage)} if width else {}
                self.assertEqual(decoded, pixels)
        # Every tail base64 has: none, one byte, two.
        self.assertEqual(lengths, {0, 1, 2})

    def test_files_are_one_per_size_and_weight_and_each_parses(self):
        # The folder: the page's four files, and for each size and weight
        # the picture of its cells, its part of glyph rows and its part of
        # the text, nothing else; each part parses as JSON and holds that
        # size and weight's rows, in the CSV's order.
        folder = os.path.join(self.fonts, "report")
        index = report_data(folder)
        sources = sorted({r["source"] for r in self.rows})
        lines = len(index["text"]["lines"])
        self.assertGreater(lines, 0)
        expected = {"index.html", "report.js", "report.css", "data.js"}
        for g, size in enumerate(SIZES):
            for weight in ("regular", "bold"):
                stem = "%d-%dpx-%s" % (g + 1, size, weight)
                expected |= {"cells-%s.png" % stem, "cells-%s.js" % stem, "text-%s.js" % stem}
        self.assertEqual(set(os.listdir(folder)), expected)
        for g, size in enumerate(SIZES):
            for b, weight in enumerate(("regular", "bold")):
                stem = "%d-%dpx-%s" % (g + 1, size, weight)
                with self.subTest(part=stem):
                    cells = report_part(folder, "cells-%s.js" % stem)
                    self.assertEqual((cells["kind"], cells["group"], cells["band"]), ("cells", g, b))
                    rows = [r for r in self.rows if r["size"] == str(size) and r["weight"] == weight]
                    self.assertEqual([row[:3] for row in cells["rows"]],
                                     [[r["status"], int(r["glyph"]), int(r["advance"])] for r in rows])
                    text = report_part(folder, "text-%s.js" % stem)
                    self.assertEqual((text["kind"], text["group"], text["band"]), ("text", g, b))
                    self.assertEqual(len(text["shaped"]), lines * len(sources))
                    used = {glyph[0] for line in text["shaped"] for glyph in line[1]}
                    self.assertLessEqual(used - {-1}, set(range(len(text["images"]))))
                    # The index's statuses of those cells are the part's.
                    statuses = index["table"][g * 2 + b][0]
                    self.assertEqual([index["statuses"][int(k)] for k in statuses],
                                     [row[0] for row in cells["rows"]])

    def test_parts_are_loaded_only_when_shown(self):
        # Loaded afresh on one size's cells: the table draws from the
        # pictures, so no part is loaded; the inspector loads its size and
        # weight's glyphs, and the text loads the part of the lines shown.
        parts = lambda: sorted(self.driver.execute_script("""
            return Array.from(document.scripts).map(s => s.getAttribute('src') || '')
              .filter(s => /^(cells|text)-/.test(s));"""))
        try:
            self.driver.get(self.page.replace("index.html", "index.html?fresh") + "#size=20&weight=bold")
            wait_ready(self.driver)
            self.assertTrue(self.driver.execute_script("return document.querySelectorAll('.cell').length > 0"))
            self.assertEqual(parts(), [])
            self.driver.execute_script("location.hash = 'size=20&weight=bold&cell=12,regular,U%2B05D0,Ros'")
            WebDriverWait(self.driver, 10).until(lambda d: d.execute_script(
                "return document.getElementById('i-pixels').dataset.cell") == "12,regular,U+05D0,Ros")
            self.assertEqual(parts(), ["cells-2-12px-regular.js"])
            self.driver.find_element(By.ID, "i-pixels").send_keys(">")
            self.assertEqual(parts(), ["cells-2-12px-regular.js"])
            self.driver.find_element(By.ID, "i-pixels").send_keys(Keys.ESCAPE)
            self.driver.execute_script("document.getElementById('text').scrollIntoView()")
            WebDriverWait(self.driver, 10).until(lambda d: d.execute_script(
                "return document.querySelectorAll('figure.line').length") > 0)
            self.assertEqual(parts(), ["cells-2-12px-regular.js", "text-3-20px-bold.js"])
            self.assertEqual(self.driver.execute_script(
                "return Array.from(document.querySelectorAll('figure.line')).map(f => f.dataset.size + f.dataset.weight)"),
                ["20bold"] * self.driver.execute_script("return document.querySelectorAll('figure.line').length"))
            errors = [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
            self.assertEqual(errors, [])
        finally:
            self.driver.get(self.page)
            wait_ready(self.driver)

    def test_link_with_malformed_escapes_still_filters(self):
        # A link typed or pasted by hand: a malformed escape is taken as
        # written, and every filter of the link applies.
        size_12 = {self.key(r) for r in self.rows if r["size"] == "12" and r["weight"] == "regular"}
        cases = [("size=12&weight=regular&note=100%", size_12, ""),
                 ("%zz=1&size=12&weight=regular", size_12, ""),
                 ("size=12&weight=regular&q=100%", set(), "100%"),
                 ("q=%E0%A4%A&size=12&weight=regular", set(), "%E0%A4%A"),
                 ("q=%D7%90%&size=12&weight=regular", set(), "\u05d0%")]
        self.driver.get_log("browser")
        for fragment, expected, query in cases:
            with self.subTest(fragment=fragment):
                self.go(fragment)
                errors = [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
                self.assertEqual(errors, [])
                self.assertEqual(set(self.shown_cells()), expected)
                self.assertEqual(self.driver.execute_script("return document.getElementById('f-q').value"), query)
                self.assertEqual(self.driver.execute_script("return document.getElementById('f-size').value"), "12")

    def test_cells_per_status_and_source_equal_the_csv(self):
        self.go("")
        self.assertEqual(cell_counts(self.driver), row_counts(self.rows))
        # The fixture set has every status the table can show but failed.
        self.assertTrue({"Ros same", "Ros differs", "Wine shifted", "Wine missing"} <= set(row_counts(self.rows)))

    def test_fragment_filters_show_exactly_the_matching_cells(self):
        # Each fragment and the CSV rows it keeps.
        cases = [
            ("weight=bold&size=12&source=Ros&status=differs",
             lambda r: r["weight"] == "bold" and r["size"] == "12" and r["source"] == "Ros" and r["status"] == "differs"),
            ("source=Wine&status=shifted", lambda r: r["source"] == "Wine" and r["status"] == "shifted"),
            ("status=missing,same&size=20", lambda r: r["status"] in ("missing", "same") and r["size"] == "20"),
            ("diff=1&weight=regular", lambda r: r["weight"] == "regular" and r["status"] not in ("same", "reference")),
            ("q=U%2B05D0", lambda r: r["codepoint"] == "U+05D0"),
            ("q=lamed&source=Win", lambda r: r["codepoint"] == "U+05DC" and r["source"] == "Win"),
            ("size=8&weight=bold", lambda r: r["size"] == "8" and r["weight"] == "bold"),
        ]
        for fragment, keep in cases:
            with self.subTest(fragment=fragment):
                self.go(fragment)
                expected = sorted(self.key(r) for r in self.rows if keep(r))
                self.assertTrue(expected, "the case keeps no row")
                self.assertEqual(sorted(self.shown_cells()), expected)

    def test_the_summary_says_which_source_is_closest_with_a_chart(self):
        # The program's own closing lines, one a weight, and for each weight a
        # chart of each source's figures by size: a line a source, a point a
        # size, each point a link to that size's view of that source.
        expected = [line for line in self.summary if line.startswith("closest to ")]
        self.assertTrue(expected, "the summary has no closing lines")
        figures = self.driver.execute_script("""
            return Array.from(document.querySelectorAll('#summary-closest figure')).map(f => [
              f.querySelector('figcaption').textContent,
              Array.from(f.querySelectorAll('svg.chart')).map(svg => [
                Array.from(svg.querySelectorAll('polyline')).map(p => p.dataset.source),
                Array.from(svg.querySelectorAll('a.point')).map(a => [a.dataset.source, a.dataset.size,
                                                                     a.getAttribute('href')])])]);""")
        self.assertEqual([f[0] for f in figures], expected)
        others = sorted({r["source"] for r in self.rows if r["status"] != "reference"})
        for caption, charts in figures:
            with self.subTest(caption=caption):
                self.assertGreaterEqual(len(charts), 1)
                for lines, points in charts:
                    self.assertEqual(sorted(lines), others)
                    self.assertEqual(sorted((s, int(z)) for s, z, _ in points),
                                     sorted((s, z) for s in others for z in SIZES))
                    for source, size, href in points:
                        self.assertIn("size=%s" % size, href)
                        self.assertIn("source=%s" % source, href)

    def test_a_fragment_goes_where_it_points(self):
        # Loaded afresh with a filtering fragment, the page scrolls to what it
        # filters: the glyph table, or the text's lines for a text status.
        for fragment, target in [("weight=regular&size=12&sort=diff_sum", "glyphs"),
                                 ("status=moved&mark=1", "text")]:
            with self.subTest(fragment=fragment):
                self.go(fragment)
                self.driver.execute_script("window.scrollTo(0, 0)")
                self.driver.refresh()
                deadline = time.time() + 20
                while self.driver.execute_script("return document.body.dataset.ready || ''") != "1":
                    self.assertLess(time.time(), deadline, "the page never became ready")
                    time.sleep(0.05)
                top, scrolled, height = self.driver.execute_script(
                    "return [document.getElementById(arguments[0]).getBoundingClientRect().top,"
                    " window.scrollY, window.innerHeight]", target)
                self.assertGreater(scrolled, 0)
                self.assertGreaterEqual(top, -1)
                self.assertLess(top, height / 2)

    def test_sorts_order_the_rows(self):
        value = {self.key(r): r for r in self.rows}
        cases = [("sort=diff_sum&source=Ros&diff=1", "diff_sum", True),
                 ("sort=iou&source=Wine&weight=regular", "iou", False),
                 ("sort=diff_sum&weight=bold", "diff_sum", True)]
        for fragment, field, descending in cases:
            with self.subTest(fragment=fragment):
                self.go(fragment)
                rows = []
                for cell in self.shown_cells():
                    row = cell[:3]
                    if not rows or rows[-1][0] != row:
                        rows.append([row, []])
                    if cell[3] != "Win" and value[cell][field]:
                        rows[-1][1].append(float(value[cell][field]))
                # A row's key: its largest diff_sum or smallest iou among
                # the cells shown, the reference's left out.
                keys = [(max(v) if descending else min(v)) if v else None for _, v in rows]
                known = [k for k in keys if k is not None]
                self.assertGreater(len(set(known)), 2)
                self.assertEqual(known, sorted(known, reverse=descending))
                # Rows with no figure come last.
                self.assertEqual(keys[:len(known)], known)
        self.go("sort=codepoint&size=12&weight=regular&source=Win")
        order = [int(c[2][2:], 16) for c in self.shown_cells()]
        self.assertEqual(order, sorted(order))

    def test_inspector_shows_freetype_coverage(self):
        # Ros bold is the "differs" fixture (he with its bar longer), Ros
        # regular the "same" one: the readout is tested where the two
        # differ and where they agree.
        cases = [(12, "bold", 0x05D4, "ros-tahomabd.ttf", True),
                 (20, "bold", 0x05D4, "ros-tahomabd.ttf", True),
                 (8, "bold", 0x05D4, "ros-tahomabd.ttf", True),
                 (12, "regular", 0x05D0, "ros-tahoma.ttf", False)]
        for size, weight, codepoint, font, differs in cases:
            with self.subTest(size=size, weight=weight, codepoint=codepoint):
                self.open_cell(size, weight, "U+%04X" % codepoint, "Ros")
                # The figures as the table writes them, decimals and all.
                row = [r for r in self.rows if self.key(r) == (str(size), weight, "U+%04X" % codepoint, "Ros")][0]
                facts = self.driver.execute_script("""
                    const f = {};
                    for (const tr of document.querySelectorAll('#i-facts tr'))
                      f[tr.cells[0].textContent] = tr.cells[1].textContent;
                    return f;""")
                self.assertEqual([facts[k] for k in ("ink", "diff_sum", "iou")],
                                 [row[k] for k in ("ink", "diff_sum", "iou")])
                source = freetype_coverage(fixture(font), size, codepoint)
                reference = freetype_coverage(fixture("win-tahoma%s.ttf" % ("bd" if weight == "bold" else "")),
                                              size, codepoint)
                changed = sorted(p for p in set(source) | set(reference)
                                 if source.get(p, 0) != reference.get(p, 0))
                self.assertEqual(bool(changed), differs)
                darkest = max(reference, key=reference.get)
                outside = (min(x for x, _ in reference) - 1, darkest[1])
                points = changed[:: max(1, len(changed) // 4)][:4] + [darkest, outside]
                for x, y in points:
                    self.assertEqual(self.hover(x, y), (x, y, source.get((x, y), 0), reference.get((x, y), 0)))
                    gray = 255 - source.get((x, y), 0)
                    self.assertEqual(self.canvas_pixel(x, y), [gray, gray, gray])

    def test_magnified_cells_outline_hides_no_glyph_pixel(self):
        # At 12 px the cells are magnified 4 times. Each source's cell, read
        # back from a screenshot, is the view magnified without its outline,
        # with the outline one screen pixel wide on the advance box's edges:
        # the column where its left and right edges begin, the row where its
        # top and bottom edges begin. So a glyph pixel in the box's first
        # column or on the baseline's row keeps its gray in all but one
        # column or row of its square, and one under neither keeps all. Bet
        # sits on the baseline, qamats has no advance, lamed reaches the top.
        size, zoom = 12, 4
        white, background, blue = 0xFFFFFF, 0xF0F0F0, 0x0000FF
        cases = [("regular", 0x05D1), ("bold", 0x05D1), ("regular", 0x05B8), ("bold", 0x05DC)]
        self.go("size=%d" % size)
        build_all(self.driver)
        self.driver.execute_script("for (const e of [document.querySelector('nav'), document.getElementById('filters')])"
                                   " e.style.position = 'static';")
        try:
            for weight, codepoint in cases:
                font = lambda source: "%s-tahoma%s.ttf" % (source.lower(), "bd" if weight == "bold" else "")
                # The cell that holds every glyph of the size and weight, by
                # the sheet's rule: each bitmap with a pixel round it, the
                # advance box from the pen origin to the advance and the size
                # above the baseline, and the outline's column past it.
                left, top, right, bottom = 0, 0, 1, 0
                for row in self.rows:
                    if row["size"] != str(size) or row["weight"] != weight:
                        continue
                    _, (gl, gt, gw, gr), advance = freetype_glyph(
                        fixture(font(row["source"])), size, int(row["codepoint"][2:], 16))
                    left = min(left, gl - 1, -1)
                    right = max(right, gl + gw + 1, advance + 2)
                    top = min(top, -gt - 1, -size - 1)
                    bottom = max(bottom, -gt + gr + 1, 1)
                for source in sorted({r["source"] for r in self.rows}):
                    with self.subTest(weight=weight, codepoint="U+%04X" % codepoint, source=source):
                        coverage, (gl, gt, gw, gr), advance = freetype_glyph(fixture(font(source)), size, codepoint)
                        picture = self.driver.find_element(
                            By.CSS_SELECTOR, '.cell[data-size="%d"][data-weight="%s"][data-codepoint="U+%04X"]'
                            '[data-source="%s"] .pic' % (size, weight, codepoint, source))
                        # Rows laid out only once on the screen (content-visibility)
                        # move what is below them: scrolled to again once they are.
                        for _ in range(2):
                            self.driver.execute_async_script("""
                                const done = arguments[arguments.length - 1];
                                arguments[0].scrollIntoView({block: 'center'});
                                requestAnimationFrame(() => requestAnimationFrame(done));""", picture)
                        width, height, pixels = decode_png(picture.screenshot_as_png)
                        self.assertEqual((width, height), ((right - left) * zoom, (bottom - top) * zoom))
                        ox, oy = -left * zoom, -top * zoom
                        edges_x, edges_y = (ox, ox + advance * zoom), (oy - size * zoom, oy)
                        kept = 0
                        for py in range(height):
                            for px in range(width):
                                x, y = px // zoom + left, py // zoom + top
                                inside = gl <= x < gl + gw and -gt <= y < -gt + gr
                                on_outline = ((px in edges_x and edges_y[0] <= py <= edges_y[1]) or
                                              (py in edges_y and edges_x[0] <= px <= edges_x[1]))
                                expected = (blue if on_outline
                                            else (255 - coverage.get((x, y), 0)) * 0x010101 if inside
                                            else white if 0 <= x < advance and -size <= y < 0 else background)
                                if pixels[py][px] != expected:
                                    self.fail("screen pixel (%d, %d) of pixel (%d, %d) is %06X, not %06X"
                                              % (px, py, x, y, pixels[py][px], expected))
                                kept += inside and coverage.get((x, y), 0) > 0 and not on_outline
                        # The glyph's inked pixels keep their gray in at
                        # least (zoom - 1) squared screen pixels each.
                        inked = sum(1 for v in coverage.values() if v > 0)
                        self.assertGreater(inked, 0)
                        self.assertGreaterEqual(kept, inked * (zoom - 1) ** 2)
        finally:
            self.driver.execute_script("for (const e of [document.querySelector('nav'), document.getElementById('filters')])"
                                       " e.style.position = '';")

    def test_keys_step_through_the_characters(self):
        order = []
        for row in self.rows:
            if row["codepoint"] not in order:
                order.append(row["codepoint"])
        self.open_cell(12, "regular", order[0], "Wine")
        body = self.driver.find_element(By.ID, "i-pixels")

        def current():
            return self.driver.execute_script("return decodeURIComponent(location.hash)").split("cell=")[1]

        steps = [("<", 0), (">", 1), (Keys.ARROW_RIGHT, 2), (Keys.ARROW_DOWN, 3), (Keys.ARROW_LEFT, 2),
                 (Keys.ARROW_UP, 1), ("<", 0)]
        for key, expected in steps:
            body.send_keys(key)
            self.assertEqual(current(), "12,regular,%s,Wine" % order[expected])
            self.assertIn(order[expected], self.driver.find_element(By.ID, "i-title").text)
        # The buttons do as the keys, and stop at the last character.
        self.open_cell(12, "regular", order[-2], "Wine")
        self.driver.find_element(By.ID, "i-next").click()
        self.driver.find_element(By.ID, "i-pixels").send_keys(">")
        self.assertEqual(current(), "12,regular,%s,Wine" % order[-1])
        self.driver.find_element(By.ID, "i-pixels").send_keys(Keys.ESCAPE)
        self.assertFalse(self.driver.execute_script("return document.getElementById('inspector').open"))
        # The dialog's close event, which takes the cell out of the
        # fragment, comes as a task of its own.
        WebDriverWait(self.driver, 5).until(
            lambda d: "cell=" not in d.execute_script("return location.hash"))

    def test_toggle_animate_and_overlay_change_what_is_shown(self):
        size, codepoint = 20, 0x05D4
        self.open_cell(size, "bold", "U+%04X" % codepoint, "Ros")
        source = freetype_coverage(fixture("ros-tahomabd.ttf"), size, codepoint)
        reference = freetype_coverage(fixture("win-tahomabd.ttf"), size, codepoint)
        only_source = [p for p in source if source[p] >= 128 and reference.get(p, 0) < 128]
        both = [p for p in source if source[p] >= 128 and reference.get(p, 0) >= 128]
        self.assertTrue(only_source and both)
        p = only_source[0]
        gray = lambda cov, point: [255 - cov.get(point, 0)] * 3
        self.assertEqual(self.canvas_pixel(*p), gray(source, p))
        self.driver.find_element(By.ID, "i-toggle").click()
        self.assertEqual(self.canvas_pixel(*p), gray(reference, p))
        self.driver.find_element(By.ID, "i-toggle").click()
        self.assertEqual(self.canvas_pixel(*p), gray(source, p))
        # Overlay: the sheet's colours, blue for the source's ink alone,
        # dark gray for both.
        self.driver.find_element(By.ID, "i-overlay").click()
        self.assertEqual(self.canvas_pixel(*p), [0x00, 0x72, 0xB2])
        self.assertEqual(self.canvas_pixel(*both[0]), [0x40, 0x40, 0x40])
        self.driver.find_element(By.ID, "i-overlay").click()
        # Animate: the view flips to the reference and back, a second apart.
        self.driver.find_element(By.ID, "i-animate").click()
        seen = []
        deadline = time.time() + 3.5
        while time.time() < deadline:
            value = tuple(self.canvas_pixel(*p))
            if not seen or seen[-1][0] != value:
                seen.append((value, time.time()))
            time.sleep(0.1)
        self.driver.find_element(By.ID, "i-animate").click()
        values = [v for v, _ in seen]
        self.assertGreaterEqual(len(values), 3, values)
        self.assertEqual(values[:3], [tuple(gray(source, p)), tuple(gray(reference, p)), tuple(gray(source, p))])
        self.assertAlmostEqual(seen[2][1] - seen[1][1], 1.0, delta=0.35)

    def test_text_is_marked_as_hebrew_and_its_toggle_changes_the_lines(self):
        self.go("size=20&weight=regular")
        build_all(self.driver)
        self.assertTrue(self.driver.execute_script("""
            const lines = document.querySelectorAll('figure.line:not([hidden]) .hebrew');
            return lines.length > 0 && Array.from(lines).every(e => e.dir === 'rtl' && e.lang === 'he');"""))
        shown = lambda: self.driver.execute_script("""
            return Array.from(document.querySelectorAll('figure.line:not([hidden]) canvas'))
              .slice(0, 3).map(c => c.dataset.showing);""")
        click = lambda button: self.driver.execute_script("document.getElementById(arguments[0]).click()", button)
        self.driver.execute_script("document.querySelector('figure.line:not([hidden])').scrollIntoView()")
        time.sleep(0.3)
        self.assertEqual(shown(), ["source", "source", "source"])
        click("t-toggle")
        self.assertEqual(shown(), ["source", "reference", "reference"])
        click("t-overlay")
        self.assertEqual(shown(), ["source", "overlay", "overlay"])
        click("t-overlay")
        click("t-toggle")
        self.assertEqual(shown(), ["source", "source", "source"])


# Font names a hostile or careless font carries, one a source: a quote and
# code after it, a script end, a line separator JavaScript once took for a
# line end, and UTF-16 with a lone surrogate. None of it may run, and each
# shows as the text it is.
HOSTILE_NAMES = {
    "win": ('Q"uote";window.PWNED=1;"', 'Q"uote";window.PWNED=1;"'),
    "ros": ("</script><script>window.PWNED=2</script>", "</script><script>window.PWNED=2</script>"),
    "wine": ("Line\u2028Sep\u2029'", "Line\u2028Sep\u2029'"),
}
LONE_SURROGATE = b"\x00B\xd8\x00\x00C"  # "B", a lone high surrogate, "C"


class HostileNamesAndMovedMarks(unittest.TestCase):
    """A report of the text fixtures (Ros moves marks, Wine composes), the
    fonts renamed: what the page shows is checked against the text table of
    the same run and against the names written."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="glyphmere-report-names-")
        fonts = os.path.join(cls.root, "fonts")
        windows = os.path.join(cls.root, "windows")
        os.makedirs(fonts)
        os.makedirs(windows)
        sources = {"win": "text-base", "ros": "text-moved", "wine": "text-composed"}
        for source, fixture_name in sources.items():
            for bold in ("", "bd"):
                font = TTFont(os.path.join(FIXTURES, fixture_name + ".ttf"))
                family = HOSTILE_NAMES[source][0]
                name = font["name"]
                for record in list(name.names):
                    if record.nameID == 1:
                        name.names.remove(record)
                name.setName(family, 1, 3, 1, 0x409)
                if source == "wine" and bold:
                    name.setName("x", 5, 3, 1, 0x409)
                    record = name.getName(5, 3, 1, 0x409)
                    record.string = LONE_SURROGATE
                font.save(os.path.join(fonts, "%s-tahoma%s.ttf" % (source, bold)))
        env = dict(os.environ, WINDIR=windows)
        run = subprocess.run(
            [SHEET, "--sizes", "13,20", "--html", "report", "--text-csv", "text.csv", "--only", "report"],
            cwd=fonts, env=env, capture_output=True, text=True)
        if run.returncode != 0:
            raise AssertionError("the sheet failed: %d %s" % (run.returncode, run.stderr))
        with open(os.path.join(fonts, "text.csv")) as table:
            cls.rows = list(csv.DictReader(table))
        cls.driver = start_browser()
        cls.driver.get("file://" + os.path.join(fonts, "report", "index.html"))
        wait_ready(cls.driver)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_names_show_as_text_and_nothing_of_theirs_runs(self):
        errors = [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(errors, [])
        self.assertIsNone(self.driver.execute_script("return window.PWNED === undefined ? null : window.PWNED"))
        facts = self.driver.execute_script("return document.getElementById('facts').textContent")
        for source, (family, _) in HOSTILE_NAMES.items():
            with self.subTest(source=source):
                self.assertIn(family, facts)
        # The lone surrogate is U+FFFD, and the characters around it stay.
        self.assertIn("B\ufffdC", facts)
        self.assertEqual(self.driver.execute_script("return document.querySelectorAll('script').length"),
                         len(self.driver.execute_script(
                             "return Array.from(document.scripts).filter(s => s.src).map(s => s.src)")))

    def test_text_summary_counts_the_tables_moved_marks(self):
        # The table's marks that moved and letters whose advance differs,
        # per size, weight and source: the summary's first two columns of
        # each source.
        expected = {}
        for row in self.rows:
            if row["status"] not in ("moved", "advance"):
                continue
            key = (row["weight"], row["size"] + " px", row["source"], row["status"] == "moved")
            expected[key] = expected.get(key, 0) + 1
        self.assertTrue(any(k[3] for k in expected), "the fixtures move no mark")
        shown = self.driver.execute_script("""
            const table = document.querySelector('#summary-text table');
            const sources = Array.from(table.querySelectorAll('thead tr:first-child th[scope=colgroup]'))
              .map(th => th.textContent.split(' ')[0]);
            const kinds = Array.from(table.querySelectorAll('thead tr:nth-child(2) th')).map(th => th.textContent);
            const n = kinds.length / sources.length, out = [];
            for (const tr of table.querySelectorAll('tbody tr')) {
              const cells = Array.from(tr.querySelectorAll('td'));
              const weight = cells[0].textContent, size = tr.querySelector('th').textContent;
              sources.forEach((s, i) => {
                out.push([weight, size, s, true, +cells[1 + i * n + kinds.indexOf('marks moved')].textContent]);
                out.push([weight, size, s, false, +cells[1 + i * n + kinds.indexOf('advances differ')].textContent]);
              });
            }
            return out;""")
        self.assertTrue(shown)
        for weight, size, source, mark, count in shown:
            with self.subTest(weight=weight, size=size, source=source, mark=mark):
                self.assertEqual(count, expected.get((weight, size, source, mark), 0))

    def test_moved_marks_changes_are_the_tables(self):
        # Each moved mark's note on its line gives its change against the
        # reference's as the table has it: where its ink lands on its letter,
        # ink_dx and ink_dy less the reference's row's, in pixels right and
        # down with two decimals; without ink on both sides, the offset as
        # drawn (whole pixels, round(x) - round(x - dx)) less the reference's.
        def whole(v):
            return (round(float(v) * 64) + 32) >> 6

        def drawn(row, field, offset):
            return whole(row[field]) - whole(float(row[field]) - float(row[offset]))

        def signed(hundredths):
            return ("-" if hundredths < 0 else "+") + "%d.%02d" % divmod(abs(hundredths), 100)

        reference = {}
        for row in self.rows:
            if row["status"] == "reference":
                reference[(row["size"], row["weight"], row["line"], row["char"])] = row
        build_all(self.driver)
        labels = self.driver.execute_script("""
            return Array.from(document.querySelectorAll('canvas.textline')).map(c => c.getAttribute('aria-label'));""")
        checked, changes = 0, []
        for row in self.rows:
            if row["status"] != "moved" or not row["dx"]:
                continue
            ref = reference[(row["size"], row["weight"], row["line"], row["char"])]
            if row["ink_dx"] and ref["ink_dx"]:
                dx = round(float(row["ink_dx"]) * 100) - round(float(ref["ink_dx"]) * 100)
                dy = round(float(row["ink_dy"]) * 100) - round(float(ref["ink_dy"]) * 100)
            else:
                dx = 100 * (drawn(row, "x", "dx") - drawn(ref, "x", "dx"))
                dy = 100 * (drawn(row, "y", "dy") - drawn(ref, "y", "dy"))
            changes.append((dx, dy))
            note = "%s (character %s) moved %s,%s" % (row["codepoint"], row["char"], signed(dx), signed(dy))
            where = "Line %s as %s draws it at %s px %s;" % (row["line"], row["source"], row["size"], row["weight"])
            with self.subTest(row=note, where=where):
                self.assertTrue(any(l.startswith(where) and note in l for l in labels), labels[:3])
                checked += 1
        self.assertGreater(checked, 0)
        # The fixture's moves are not along a diagonal: a swap shows.
        self.assertTrue(any(dx != dy for dx, dy in changes))


class FourSources(unittest.TestCase):
    """A report of four sources named on the command line, one weight, the
    reference the third: the header names each source and its file, the
    summary has a group of columns per source, and the cells and filters
    follow the names the CSV gives."""

    SOURCES = [("base", "base"), ("same", "same"), ("shifted", "shifted"), ("wider", "wider")]
    REFERENCE = "shifted"

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="glyphmere-report-four-")
        arguments = [SHEET, "--sizes", "10,20", "--html", "report", "--csv", "glyphs.csv",
                     "--only", "report", "--reference", cls.REFERENCE, "--text", "\u05d1\u05b8"]
        cls.files = {}
        for name, fixture_name in cls.SOURCES:
            cls.files[name] = os.path.join(FIXTURES, "sheet-%s.ttf" % fixture_name)
            arguments += ["--source", "%s=%s" % (name, cls.files[name])]
        run = subprocess.run(arguments, cwd=cls.root, capture_output=True, text=True)
        if run.returncode != 0:
            raise AssertionError("the sheet failed: %d %s" % (run.returncode, run.stderr))
        with open(os.path.join(cls.root, "glyphs.csv")) as table:
            cls.rows = list(csv.DictReader(table))
        cls.page = "file://" + os.path.join(cls.root, "report", "index.html")
        cls.driver = start_browser()
        cls.driver.get(cls.page)
        wait_ready(cls.driver)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_header_names_each_source_and_its_file(self):
        errors = [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])
        facts = self.driver.execute_script("""
            const d = {};
            for (const dt of document.querySelectorAll('#facts dt')) d[dt.textContent] = dt.nextElementSibling.textContent;
            return d;""")
        for name, _ in self.SOURCES:
            term = name + (" (reference)" if name == self.REFERENCE else "")
            with self.subTest(source=name):
                self.assertIn(term, facts)
                self.assertIn(self.files[name], facts[term])
                # One weight: no bold face to name.
                self.assertNotIn("bold", facts[term])
        self.assertEqual(facts["Reference"], self.REFERENCE)

    def test_summary_has_a_group_per_source_against_the_reference(self):
        groups = self.driver.execute_script("""
            return Array.from(document.querySelectorAll('#summary-glyphs th[scope=colgroup]'))
              .map(th => th.textContent);""")
        others = [name for name, _ in self.SOURCES if name != self.REFERENCE]
        self.assertEqual(groups, [name + " vs " + self.REFERENCE for name in others])

    def test_cells_and_filters_follow_the_names(self):
        self.driver.get(self.page + "#")
        time.sleep(0.05)
        self.assertEqual(cell_counts(self.driver), row_counts(self.rows))
        self.assertEqual({row["source"] for row in self.rows}, {name for name, _ in self.SOURCES})
        for name, _ in self.SOURCES:
            with self.subTest(source=name):
                self.driver.get(self.page + "#source=" + name + "&size=20")
                time.sleep(0.05)
                build_all(self.driver)
                shown = sorted(tuple(x) for x in self.driver.execute_script("""
                    return Array.from(document.querySelectorAll('.cell'))
                      .filter(c => c.checkVisibility({visibilityProperty: true}))
                      .map(c => [c.dataset.codepoint, c.dataset.source]);"""))
                expected = sorted((r["codepoint"], r["source"]) for r in self.rows
                                  if r["source"] == name and r["size"] == "20")
                self.assertTrue(expected)
                self.assertEqual(shown, expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
