#!/usr/bin/python3
"""End-to-end suite of the Windows program: Glyphmere.exe under Wine.

One private X server and one fresh Wine prefix serve the whole run. The
start-up cases check exit codes and debugger messages for missing and broken
font files and the fonts folder fallback; the dialog cases drive the program
with the keyboard and, after each step, compare the glyph view of a
screenshot (everything below the 40-pixel control band) pixel for pixel with
what the Linux program's painter draws for the same state (tools/
render_view).

    test_windows_program.py --exe Glyphmere.exe --render-view render_view
        --source-dir SRC --artifacts DIR [unittest options]

Exits with 77 (a skipped test for ctest) when the program has not been
built. Pictures and logs of every run go to the artifacts folder.
"""

import argparse
import collections
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import wine_session
from wine_session import Image, SessionError

SKIPPED = 77

# The dialog's controls in tab order.
SOURCE_LIST, SIZE_BOX, PREVIOUS, NEXT, CHARACTER, BOLD = range(6)
CONTROLS = 6
CONTROL_BAND = 40
CHARACTERS = 52
ALEF = 25  # after 20 points and punctuation and 5 ligatures and signs

WINDOW_TIMEOUT = 60.0  # start of Wine and the program on a loaded machine
EXIT_TIMEOUT = 30.0
VIEW_DEADLINE = 30.0  # longest wait for a picture
VIEW_HOLD = 3.0  # a wrong picture unchanged this long is taken as final

# The six local files in the order the program opens them.
LOCAL_FONTS = ("win-tahoma.ttf", "win-tahomabd.ttf", "ros-tahoma.ttf",
               "ros-tahomabd.ttf", "wine-tahoma.ttf", "wine-tahomabd.ttf")

WHITE = b"\xff\xff\xff"
BLUE = b"\x00\x00\xff"

config = None
session = None


def slug(text):
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")


def fitted_size(width, height):
    """The pixel size the dialog fits to a client area: the drawing area
    leaves the 40-pixel band at the top, a fifth of the width on the left
    and a fifth of the height below the band at the bottom."""
    area_width = width - int(width / 5)
    below_band = height - CONTROL_BAND
    area_height = below_band - int(below_band / 5)
    return min(area_width, area_height)


def view_changed(picture, before):
    """Whether the glyph views differ; the band above changes on its own
    (the caret blinks)."""
    return (picture.rows(CONTROL_BAND, picture.height)
            != before.rows(CONTROL_BAND, before.height))


def view_colours(picture):
    view = picture.rows(CONTROL_BAND, picture.height)
    return {view[i:i + 3] for i in range(0, len(view), 3)}


State = collections.namedtuple("State", "source bold size index")


class Session:
    """The X server, the Wine prefix and the font files of one suite run."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="glyphmere-wine-")
        self.display = wine_session.Display(
            os.path.join(config.artifacts, "xvfb.log"))
        self.prefix = None
        self.timings = {}
        self.fonts = os.path.join(self.work, "fonts")
        # The fonts folder copies differ from the local files, so that a
        # picture shows which of the two was opened.
        self.fallback = {"tahoma.ttf": config.fallback_regular,
                         "tahomabd.ttf": config.fallback_bold}
        self.renders = {}

    def start(self):
        subprocess.run(["bash", os.path.join(config.source_dir, "scripts",
                                             "demo-fonts.sh"), self.fonts],
                       check=True)
        began = time.monotonic()
        self.display.start()
        self.prefix = wine_session.WinePrefix(
            os.path.join(self.work, "prefix"), self.display.name)
        self.prefix.create()
        self.timings["X server and Wine prefix"] = time.monotonic() - began

    def stop(self):
        if self.prefix is not None:
            self.prefix.stop()
            self.prefix = None
        self.display.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def case_folder(self, name, files):
        """A current directory for one run. `files` maps a file name to a
        font file's path or to "text" (a file that is not a font), "empty",
        "folder" (a folder under the file's name) or "no-read" (the font
        without read permission)."""
        folder = os.path.join(self.work, "cases", name)
        os.makedirs(folder)
        for file_name, what in files.items():
            path = os.path.join(folder, file_name)
            if what == "text":
                with open(path, "w") as out:
                    out.write("This is not a font.\n")
            elif what == "empty":
                open(path, "w").close()
            elif what == "folder":
                os.mkdir(path)
            elif what == "no-read":
                shutil.copyfile(os.path.join(self.fonts, file_name), path)
                os.chmod(path, 0)
            else:
                shutil.copyfile(what, path)
        return folder

    def fonts_with_win(self, copies):
        """A folder of the six local fonts in which the Win files named in
        `copies` ("tahoma.ttf", "tahomabd.ttf") are replaced by the fonts
        folder copies."""
        folder = os.path.join(self.work,
                              "fonts-" + slug("-".join(sorted(copies))))
        if not os.path.isdir(folder):
            shutil.copytree(self.fonts, folder)
            for name in copies:
                shutil.copyfile(self.fallback[name],
                                os.path.join(folder, "win-" + name))
        return folder

    def render(self, client, state, fonts=None):
        """The Linux program's picture of `state` in a client area of
        `client` (width, height)."""
        fonts = fonts or self.fonts
        key = (client, state, fonts)
        if key not in self.renders:
            path = os.path.join(self.work, f"render-{len(self.renders)}.ppm")
            command = [config.render_view, "--fonts", fonts, "--client",
                       f"{client[0]}x{client[1]}", "--source",
                       str(state.source), "--size", str(state.size),
                       "--index", str(state.index), "--output", path]
            if state.bold:
                command.append("--bold")
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
            done = subprocess.run(command, env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=60)
            if done.returncode != 0:
                raise SessionError(
                    f"render_view {' '.join(command[1:])} failed with exit "
                    f"code {done.returncode}:\n"
                    + done.stdout.decode(errors="replace"))
            self.renders[key] = Image.load_ppm(path)
        return self.renders[key]


def setUpModule():
    global session
    session = Session()
    unittest.addModuleCleanup(session.stop)
    session.start()


class ProgramTestCase(unittest.TestCase):
    """Runs of the program, each ended by its process id should a test
    leave it running."""

    def start(self, name, folder):
        run = wine_session.Run(session.prefix, config.exe, folder,
                               os.path.join(config.artifacts, name))
        run.start()
        self.addCleanup(run.stop)
        return run

    def save(self, name, picture):
        path = os.path.join(config.artifacts, slug(name) + ".png")
        picture.save_png(path)
        return path

    def wait_window(self, run, stage):
        """Waits for the dialog's first paint; returns the client size."""
        if run.find_window("Glyphmere", WINDOW_TIMEOUT) is None:
            code = run.wait(0)
            self.fail(f"{stage}: no dialog window "
                      + (f"(the program ended with exit code {code}, "
                         f"debugger messages {run.debug_messages()!r})"
                         if code is not None else
                         f"within {WINDOW_TIMEOUT:.0f} s"))

        # An X window that Wine has not painted yet is black; the dialog has
        # painted once its background shows in the first row.
        def painted():
            picture = run.screenshot()
            return any(picture.rows(0, 1)) and picture

        picture = wine_session.poll(painted, WINDOW_TIMEOUT, interval=0.1)
        if not picture:
            self.fail(f"{stage}: the dialog window stays unpainted ("
                      + self.save(stage + " window", run.screenshot()) + ")")
        return picture.width, picture.height

    def wait_view(self, run, stage, wanted):
        """Waits until the glyph view of the window is `wanted`. Gives up
        once the picture has not changed for VIEW_HOLD seconds (or at
        VIEW_DEADLINE), saving what it saw."""
        deadline = time.monotonic() + VIEW_DEADLINE
        last, last_change = None, time.monotonic()
        while True:
            picture = run.screenshot()
            difference = wine_session.compare_rows(picture, wanted,
                                                   CONTROL_BAND)
            if difference is None:
                return
            now = time.monotonic()
            if last is None or view_changed(picture, last):
                last, last_change = picture, now
            if now - last_change >= VIEW_HOLD or now >= deadline:
                break
            time.sleep(0.05)
        saved = [self.save(stage + " actual", picture),
                 self.save(stage + " wanted", wanted)]
        if (picture.width, picture.height) == (wanted.width, wanted.height):
            saved.append(self.save(
                stage + " difference",
                wine_session.difference_picture(picture, wanted,
                                                CONTROL_BAND)))
        self.fail(f"{stage}: the glyph view is not the Linux program's: "
                  f"{difference}; pictures: {', '.join(saved)}")

    def wait_no_glyph(self, run, stage, before):
        """Waits until the view differs from `before` and shows neither an
        advance box nor its outline: a paint that drew no glyph."""
        def drawn():
            picture = run.screenshot()
            return (view_changed(picture, before)
                    and not view_colours(picture) & {WHITE, BLUE})

        if not wine_session.poll(drawn, VIEW_DEADLINE):
            self.fail(f"{stage}: the view still shows a glyph box ("
                      + self.save(stage + " window", run.screenshot()) + ")")
        self.assertTrue(run.running(), f"{stage}: the program ended")

    def wait_exit(self, run, stage, wanted_code):
        code = run.wait(EXIT_TIMEOUT)
        if code is None:
            seen = ""
            if run.window is not None:
                seen = " (window: " + self.save(stage + " window",
                                                run.screenshot()) + ")"
            self.fail(f"{stage}: still running after {EXIT_TIMEOUT:.0f} s"
                      + seen)
        self.assertEqual(code, wanted_code, f"{stage}: exit code")


# Local files, one letter each in the order of LOCAL_FONTS: "f" the font,
# "-" missing, "t" text that is not a font, "e" an empty file, "d" a folder
# of that name, "u" the font without read permission. Fonts folder: "r" its
# tahoma.ttf, "b" its tahomabd.ttf (other fonts than the local ones), "t" a
# tahoma.ttf that is not a font. A case without a message opens the dialog.
Case = collections.namedtuple("Case", "name local fonts_folder code message")

WIN = "FT_New_Face (Win)\n"
WIN_BOLD = "FT_New_Face (Win, Bold)\n"
ROS = "FT_New_Face (ROS)\n"
ROS_BOLD = "FT_New_Face (ROS, Bold)\n"
WINE = "FT_New_Face (Wine)\n"
WINE_BOLD = "FT_New_Face (Wine, Bold)\n"

STARTUP_CASES = [
    Case("no font at all", "------", "", 2, WIN),
    Case("only the Win regular", "f-----", "", 5, WIN_BOLD),
    Case("only the Win pair", "ff----", "", 3, ROS),
    Case("Ros bold missing", "fff---", "", 6, ROS_BOLD),
    Case("Wine regular missing", "ffff--", "", 4, WINE),
    Case("Wine bold missing", "fffff-", "", 7, WINE_BOLD),
    Case("Win regular not a font", "tfffff", "", 2, WIN),
    Case("Win bold empty", "feffff", "", 5, WIN_BOLD),
    Case("Ros regular not a font", "fftfff", "", 3, ROS),
    Case("Ros bold a folder", "fffdff", "", 6, ROS_BOLD),
    Case("Wine regular empty", "ffffef", "", 4, WINE),
    Case("Wine bold unreadable", "fffffu", "", 7, WINE_BOLD),
    Case("Ros has no fallback", "ff-fff", "rb", 3, ROS),
    Case("Win regular missing, fonts folder has the bold only", "-fffff",
         "b", 2, WIN),
    Case("Win regular missing, fonts folder copy not a font", "-fffff", "t",
         2, WIN),
    Case("bold files missing, fonts folder has the Win bold", "f-f-f-", "b",
         6, ROS_BOLD),
    Case("bold files missing, empty fonts folder", "f-f-f-", "", 5,
         WIN_BOLD),
    Case("Win regular from the fonts folder", "-fffff", "r", 0, None),
    Case("Win regular not a font, copy from the fonts folder", "tfffff",
         "r", 0, None),
    Case("Win bold from the fonts folder", "f-ffff", "b", 0, None),
]


class StartupTest(ProgramTestCase):
    """Opening the six faces: the exit code and debugger message of the
    first failure in the order Win, Win bold, Ros, Ros bold, Wine, Wine
    bold, and the fonts folder fallback of the two Win files."""

    def test_startup(self):
        kinds = {"t": "text", "e": "empty", "d": "folder", "u": "no-read"}
        not_a_font = os.path.join(session.work, "not-a-font.ttf")
        with open(not_a_font, "w") as out:
            out.write("This is not a font.\n")
        fallback = session.fallback
        folder_files = {"r": ("tahoma.ttf", fallback["tahoma.ttf"]),
                        "b": ("tahomabd.ttf", fallback["tahomabd.ttf"]),
                        "t": ("tahoma.ttf", not_a_font)}
        for number, case in enumerate(STARTUP_CASES):
            with self.subTest(case.name):
                self.assertEqual(len(case.local), len(LOCAL_FONTS))
                if "u" in case.local and os.geteuid() == 0:
                    self.skipTest("root reads files without read permission")
                files = {}
                for name, letter in zip(LOCAL_FONTS, case.local):
                    if letter == "f":
                        files[name] = os.path.join(session.fonts, name)
                    elif letter != "-":
                        files[name] = kinds[letter]
                session.prefix.set_fonts(
                    dict(folder_files[letter] for letter in case.fonts_folder))
                name = f"startup-{number:02d}"
                run = self.start(name, session.case_folder(name, files))
                try:
                    if case.message is None:
                        self.check_dialog_opens(run, case)
                    else:
                        self.check_startup_fails(run, case)
                finally:
                    # A failed case must not leave its window over the next.
                    run.stop()

    def check_startup_fails(self, run, case):
        code = run.wait(EXIT_TIMEOUT)
        self.assertIsNotNone(code, f"{case.name}: still running after "
                             f"{EXIT_TIMEOUT:.0f} s")
        self.assertEqual(code, case.code, f"{case.name}: exit code")
        self.assertEqual(run.debug_messages(), [case.message],
                         f"{case.name}: debugger messages")
        self.assertEqual(run.stdout(), "", f"{case.name}: standard output")

    def check_dialog_opens(self, run, case):
        """The view shows the first character in the fonts folder copy of
        the Win face, regular, or bold after ticking Bold."""
        client = self.wait_window(run, case.name)
        bold = case.fonts_folder == "b"
        if bold:
            run.keys(*["Tab"] * BOLD, "space")
        copies = ["tahomabd.ttf" if bold else "tahoma.ttf"]
        state = State(source=0, bold=bold, size=fitted_size(*client), index=0)
        self.wait_view(run, case.name, session.render(
            client, state, session.fonts_with_win(copies)))
        run.keys("Escape")
        self.wait_exit(run, case.name, 0)
        self.assertEqual(run.debug_messages(), [],
                         f"{case.name}: debugger messages")


# One step of the keyboard session: its keys, as (control to move the focus
# to or None, key names or text to type), and the changes of the state
# afterwards; None: a state whose picture is not known, for which no glyph
# must show.
Step = collections.namedtuple("Step", "name input changes")


def keys(*names, focus=None):
    return (focus, list(names))


def text(value, focus=None):
    return (focus, value)


KEYBOARD_STEPS = [
    Step("size typed", [text("150", focus=SIZE_BOX)], {"size": 150}),
    Step("next", [keys("space", focus=NEXT)], {"index": 1}),
    Step("Enter on next clicks it", [keys("Return")], {"index": 2}),
    Step("previous", [keys("space", focus=PREVIOUS)], {"index": 1}),
    # The presses beyond the first character must leave it there; the
    # source change after them shows that all of them were handled.
    Step("previous stops at the first character, then Ros",
         [keys("space", "space", "space"), keys("Down", focus=SOURCE_LIST)],
         {"index": 0, "source": 1}),
    Step("source Wine", [keys("Down")], {"source": 2}),
    Step("next up to alef", [keys(*["space"] * ALEF, focus=NEXT)],
         {"index": ALEF}),
    Step("bold", [keys("space", focus=BOLD)], {"bold": True}),
    Step("source Win, bold", [keys("Home", focus=SOURCE_LIST)],
         {"source": 0}),
    Step("size not a number", [text("x", focus=SIZE_BOX)], {"size": 0}),
    # -5 is 65535 pixels for FreeType, too large to render a letter: the
    # program names the failed call and goes on.
    Step("negative size", [keys("BackSpace"), text("-5")], None),
    Step("size after the failed glyph",
         [keys("BackSpace", "BackSpace"), text("64")], {"size": 64}),
    Step("next stops at the last character, then regular",
         [keys(*["space"] * 30, focus=NEXT), keys("space", focus=BOLD)],
         {"index": CHARACTERS - 1, "bold": False}),
]


class DialogTest(ProgramTestCase):
    """The dialog driven by keyboard; after each step the glyph view must be
    the one the Linux program draws for the same state."""

    def setUp(self):
        # The fonts folder holds other fonts than the local ones, and the
        # local files come first: every picture shows the local faces.
        session.prefix.set_fonts(
            {name: path for name, path in session.fallback.items()})
        self.folder = session.case_folder(
            slug(self.id().rsplit(".", 1)[-1]),
            {name: os.path.join(session.fonts, name) for name in LOCAL_FONTS})
        self.focus = SOURCE_LIST  # the first tab stop has it at the start

    def send(self, run, focus, what):
        if focus is not None:
            tabs = (focus - self.focus) % CONTROLS
            if tabs:
                run.keys(*["Tab"] * tabs)
            self.focus = focus
        if isinstance(what, str):
            run.type(what)
        else:
            run.keys(*what)

    def test_keyboard_session(self):
        run = self.start("dialog", self.folder)
        client = self.wait_window(run, "dialog opens")
        print(f"\nclient area under Wine: {client[0]}x{client[1]}",
              file=sys.stderr)
        state = State(source=0, bold=False, size=fitted_size(*client), index=0)
        self.wait_view(run, "dialog opens", session.render(client, state))
        for number, step in enumerate(KEYBOARD_STEPS, 1):
            stage = f"step {number:02d} {step.name}"
            for focus, what in step.input:
                self.send(run, focus, what)
            if step.changes is None:
                self.wait_no_glyph(run, stage, session.render(client, state))
                continue
            state = state._replace(**step.changes)
            self.wait_view(run, stage, session.render(client, state))

        run.keys("Escape")
        self.wait_exit(run, "Escape", 0)
        # Standard output reaches its file only when the program ends.
        lines = run.stdout().splitlines()
        self.assertIn("FT_Render_Glyph", lines, "standard output")
        self.assertEqual(set(lines), {"FT_Render_Glyph"}, "standard output")
        self.assertEqual(run.debug_messages(), [], "debugger messages")

    def test_enter_in_size_box_ends_dialog(self):
        run = self.start("enter", self.folder)
        self.wait_window(run, "dialog opens")
        self.send(run, SIZE_BOX, ["Return"])
        self.wait_exit(run, "Enter in the size box", 0)
        self.assertEqual(run.stdout(), "", "standard output")


def main():
    global config
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--render-view", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--fallback-regular",
                        default="/usr/share/fonts/truetype/noto/"
                                "NotoSansHebrew-Regular.ttf")
    parser.add_argument("--fallback-bold",
                        default="/usr/share/fonts/truetype/noto/"
                                "NotoSansHebrew-Bold.ttf")
    config, rest = parser.parse_known_args()
    if not os.path.isfile(config.exe):
        print(f"SKIP: no Windows program at {config.exe} "
              "(scripts/build-windows.sh builds it)")
        return SKIPPED
    config.exe = os.path.abspath(config.exe)
    shutil.rmtree(config.artifacts, ignore_errors=True)
    os.makedirs(config.artifacts)
    # Ended from outside (ctest's time limit): leave through the cleanups,
    # which end the X server and the prefix's processes.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    began = time.monotonic()
    try:
        program = unittest.main(argv=[sys.argv[0], *rest], exit=False,
                                verbosity=2)
    finally:
        if session is not None:
            session.stop()
    for what, seconds in session.timings.items() if session else ():
        print(f"{what}: {seconds:.1f} s", file=sys.stderr)
    print(f"suite: {time.monotonic() - began:.1f} s; artifacts in "
          f"{config.artifacts}", file=sys.stderr)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
