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
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import wine_session
from wine_session import Image, SessionError

SKIPPED = 77

# Tab order of the dialog's controls.
SOURCE_LIST, SIZE_BOX, PREVIOUS, NEXT, CHARACTER, BOLD = range(6)
CONTROLS = 6
CONTROL_BAND = 40
CHARACTERS = 52

WINDOW_TIMEOUT = 60.0  # start of Wine and the program, on a loaded machine
EXIT_TIMEOUT = 30.0
VIEW_DEADLINE = 30.0  # longest wait for an expected picture
VIEW_HOLD = 3.0  # a picture unchanged this long is taken as final

LOCAL_FONTS = ("win-tahoma.ttf", "win-tahomabd.ttf", "ros-tahoma.ttf",
               "ros-tahomabd.ttf", "wine-tahoma.ttf", "wine-tahomabd.ttf")

config = None
session = None


def fitted_size(width, height):
    """The pixel size the dialog fits to a client area: the drawing area
    leaves the 40-pixel band at the top, a fifth of the width on the left
    and a fifth of the height below the band at the bottom."""
    area_width = width - int(width / 5)
    below_band = height - CONTROL_BAND
    area_height = below_band - int(below_band / 5)
    return min(area_width, area_height)


class Session:
    """The X server, the Wine prefix and the font files of one suite run."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="glyphmere-wine-")
        self.display = wine_session.Display(
            os.path.join(config.artifacts, "xvfb.log"))
        self.prefix = None
        self.timings = collections.OrderedDict()
        self.fonts = os.path.join(self.work, "fonts")
        self.renders = {}

    def start(self):
        began = time.monotonic()
        subprocess.run(["bash", os.path.join(config.source_dir, "scripts",
                                             "demo-fonts.sh"), self.fonts],
                       check=True)
        # The fonts folder copies differ from the local files, so that a
        # picture shows which one was opened.
        self.fallback = {"tahoma.ttf": config.fallback_regular,
                         "tahomabd.ttf": config.fallback_bold}
        self.display.start()
        self.prefix = wine_session.WinePrefix(
            os.path.join(self.work, "prefix"), self.display.name)
        self.timings["X server"] = time.monotonic() - began
        began = time.monotonic()
        self.prefix.create()
        self.timings["Wine prefix"] = time.monotonic() - began

    def stop(self):
        if self.prefix is not None:
            self.prefix.stop()
        self.display.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def case_folder(self, name, files):
        """A current directory for one run: `files` maps a file name to a
        font path or to one of the kinds "text", "empty", "folder" and
        "no-read"."""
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

    def local_fonts(self, *names):
        return {name: os.path.join(self.fonts, name) for name in names}

    def render(self, client, state, fonts=None):
        """The Linux program's glyph view for `state` (source, bold, size,
        index) in a client area of `client` (width, height)."""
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


State = collections.namedtuple("State", "source bold size index")


def view_changed(picture, before):
    """Whether the glyph view differs; the band above it changes on its own
    (the caret blinks)."""
    return (picture.rows(CONTROL_BAND, picture.height)
            != before.rows(CONTROL_BAND, before.height))


def setUpModule():
    global session
    session = Session()
    unittest.addModuleCleanup(session.stop)
    session.start()


class ProgramTestCase(unittest.TestCase):
    """Runs of the program, each ended by its process id when a test
    leaves it running."""

    def start(self, name, folder):
        run = wine_session.Run(session.prefix, config.exe, folder,
                               os.path.join(config.artifacts, name))
        run.start()
        self.addCleanup(run.stop)
        return run

    def save(self, name, picture):
        path = os.path.join(config.artifacts, name + ".png")
        picture.save_png(path)
        return path

    def wait_window(self, run, stage):
        if run.find_window("Glyphmere", WINDOW_TIMEOUT) is None:
            code = run.wait(0)
            self.fail(f"{stage}: no dialog window "
                      + (f"(the program ended with exit code {code}; "
                         f"debugger messages {run.debug_messages()!r})"
                         if code is not None else
                         f"within {WINDOW_TIMEOUT:.0f} s"))
        picture = run.screenshot()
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
                return picture
            now = time.monotonic()
            if last is None or view_changed(picture, last):
                last, last_change = picture, now
            if now - last_change >= VIEW_HOLD or now >= deadline:
                break
            time.sleep(0.05)
        actual = self.save(f"{stage}-actual", picture)
        self.save(f"{stage}-wanted", wanted)
        if (picture.width, picture.height) == (wanted.width, wanted.height):
            self.save(f"{stage}-difference", wine_session.difference_picture(
                picture, wanted, CONTROL_BAND))
        self.fail(f"{stage}: the glyph view is not the Linux program's: "
                  f"{difference} (pictures: {actual[:-len('-actual.png')]}-"
                  "{actual,wanted,difference}.png)")

    def wait_exit(self, run, stage, wanted_code):
        code = run.wait(EXIT_TIMEOUT)
        if code is None:
            seen = ""
            if run.window is not None:
                seen = " (window: " + self.save(f"{stage}-window",
                                                run.screenshot()) + ")"
            self.fail(f"{stage}: still running after {EXIT_TIMEOUT:.0f} s"
                      + seen)
        self.assertEqual(code, wanted_code, f"{stage}: exit code")


Case = collections.namedtuple("Case", "name files fonts_folder code message")


class StartupTest(ProgramTestCase):
    """Opening the six faces: the exit code and debugger message of the
    first failure in the order Win, Win bold, Ros, Ros bold, Wine, Wine
    bold, and the fonts folder fallback of the two Win files."""

    def cases(self):
        def local(*names, **replaced):
            files = session.local_fonts(*names)
            files.update({name.replace("_", "-") + ".ttf": kind
                          for name, kind in replaced.items()})
            return files
        every = LOCAL_FONTS
        fallback = session.fallback
        none = {}
        regular = {"tahoma.ttf": fallback["tahoma.ttf"]}
        bold = {"tahomabd.ttf": fallback["tahomabd.ttf"]}
        not_a_font = {"tahoma.ttf": os.path.join(session.work, "not-a-font")}
        with open(not_a_font["tahoma.ttf"], "w") as out:
            out.write("This is not a font.\n")
        return [
            Case("no font at all", local(), none, 2, "FT_New_Face (Win)\n"),
            Case("only the Win regular", local(every[0]), none, 5,
                 "FT_New_Face (Win, Bold)\n"),
            Case("Win pair only", local(*every[:2]), none, 3,
                 "FT_New_Face (ROS)\n"),
            Case("Ros bold missing", local(*every[:3]), none, 6,
                 "FT_New_Face (ROS, Bold)\n"),
            Case("Wine regular missing", local(*every[:4]), none, 4,
                 "FT_New_Face (Wine)\n"),
            Case("Wine bold missing", local(*every[:5]), none, 7,
                 "FT_New_Face (Wine, Bold)\n"),
            Case("Win regular not a font", local(*every[1:], win_tahoma="text"),
                 none, 2, "FT_New_Face (Win)\n"),
            Case("Win bold empty", local(every[0], *every[2:],
                                         win_tahomabd="empty"),
                 none, 5, "FT_New_Face (Win, Bold)\n"),
            Case("Ros regular not a font", local(*every[:2], *every[3:],
                                                 ros_tahoma="text"),
                 none, 3, "FT_New_Face (ROS)\n"),
            Case("Ros bold a folder", local(*every[:3], *every[4:],
                                            ros_tahomabd="folder"),
                 none, 6, "FT_New_Face (ROS, Bold)\n"),
            Case("Wine regular empty", local(*every[:4], every[5],
                                             wine_tahoma="empty"),
                 none, 4, "FT_New_Face (Wine)\n"),
            Case("Wine bold unreadable", local(*every[:5],
                                               wine_tahomabd="no-read"),
                 none, 7, "FT_New_Face (Wine, Bold)\n"),
            Case("Ros missing, no fallback for it", local(*every[:2], *every[3:]),
                 regular, 3, "FT_New_Face (ROS)\n"),
            Case("Win regular missing, fonts folder has only the bold",
                 local(*every[1:]), bold, 2, "FT_New_Face (Win)\n"),
            Case("Win regular missing, fonts folder copy not a font",
                 local(*every[1:]), not_a_font, 2, "FT_New_Face (Win)\n"),
            Case("bold files missing, fonts folder has the Win bold",
                 local(every[0], every[2], every[4]), bold, 6,
                 "FT_New_Face (ROS, Bold)\n"),
            Case("bold files missing, empty fonts folder",
                 local(every[0], every[2], every[4]), none, 5,
                 "FT_New_Face (Win, Bold)\n"),
            # The dialog opens: the face came from the fonts folder.
            Case("Win regular from the fonts folder", local(*every[1:]),
                 regular, 0, None),
            Case("Win regular not a font, fonts folder copy",
                 local(*every[1:], win_tahoma="text"), regular, 0, None),
            Case("Win bold from the fonts folder",
                 local(every[0], *every[2:]), bold, 0, None),
        ]

    def test_startup(self):
        for number, case in enumerate(self.cases()):
            with self.subTest(case.name):
                if "no-read" in case.files.values() and os.geteuid() == 0:
                    self.skipTest("root reads files without read permission")
                session.prefix.set_fonts(case.fonts_folder)
                name = f"startup-{number:02d}"
                run = self.start(name, session.case_folder(name, case.files))
                if case.message is None:
                    self.check_dialog_opens(run, case)
                    continue
                code = run.wait(EXIT_TIMEOUT)
                self.assertIsNotNone(code, f"{case.name}: still running "
                                     f"after {EXIT_TIMEOUT:.0f} s")
                self.assertEqual(code, case.code, f"{case.name}: exit code")
                self.assertEqual(run.debug_messages(), [case.message],
                                 f"{case.name}: debugger messages")
                self.assertEqual(run.stdout(), "", f"{case.name}: stdout")

    def check_dialog_opens(self, run, case):
        """The dialog shows the glyph of the fonts folder copy: the first
        character in the Win face, regular or (after ticking Bold) bold."""
        client = self.wait_window(run, case.name)
        # The local fonts with the fonts folder copies as the Win faces.
        fonts = os.path.join(session.work,
                             "fonts-" + "-".join(sorted(case.fonts_folder)))
        if not os.path.isdir(fonts):
            shutil.copytree(session.fonts, fonts)
            for name, source in case.fonts_folder.items():
                shutil.copyfile(source, os.path.join(fonts, "win-" + name))
        is_bold = "tahomabd.ttf" in case.fonts_folder
        if is_bold:
            run.keys(*["Tab"] * BOLD, "space")
        state = State(0, is_bold, fitted_size(*client), 0)
        self.wait_view(run, case.name.replace(" ", "-"),
                       session.render(client, state, fonts))
        run.keys("Escape")
        self.wait_exit(run, case.name, 0)
        self.assertEqual(run.debug_messages(), [],
                         f"{case.name}: debugger messages")


Step = collections.namedtuple("Step", "name actions changes")


class DialogTest(ProgramTestCase):
    """The dialog driven by keyboard; after each step the glyph view must be
    the one the Linux program draws for the same state."""

    def setUp(self):
        # The fonts folder holds other fonts than the local ones: the local
        # files come first, so the pictures show the local faces.
        session.prefix.set_fonts(session.fallback)
        self.folder = session.case_folder(self.id().rsplit(".", 1)[-1],
                                          session.local_fonts(*LOCAL_FONTS))
        self.focus = SOURCE_LIST  # the first tab stop has it at start

    def focus_on(self, control):
        """Key names that move the focus to `control` by Tab."""
        tabs = (control - self.focus) % CONTROLS
        self.focus = control
        return ["Tab"] * tabs

    def test_keyboard_session(self):
        run = self.start("dialog", self.folder)
        client = self.wait_window(run, "dialog opens")
        print(f"\nclient area under Wine: {client[0]}x{client[1]}",
              file=sys.stderr)
        state = State(source=0, bold=False, size=fitted_size(*client), index=0)
        self.wait_view(run, "dialog-opens", session.render(client, state))

        def keys(*names):
            return lambda: run.keys(*names)

        def text(value):
            return lambda: run.type(value)

        steps = [
            Step("size typed", [keys(*self.focus_on(SIZE_BOX)), text("150")],
                 {"size": 150}),
            Step("next", [keys(*self.focus_on(NEXT), "space")], {"index": 1}),
            Step("Enter on next clicks it", [keys("Return")], {"index": 2}),
            Step("previous", [keys(*self.focus_on(PREVIOUS), "space")],
                 {"index": 1}),
            # The presses beyond the first character must leave it there;
            # the source change after them shows that all were handled.
            Step("previous stops at the first character, then Ros",
                 [keys("space", "space", "space"),
                  keys(*self.focus_on(SOURCE_LIST), "Down")],
                 {"index": 0, "source": 1}),
            Step("source Wine", [keys("Down")], {"source": 2}),
            Step("next up to alef",
                 [keys(*self.focus_on(NEXT), *["space"] * 25)],
                 {"index": 25}),
            Step("bold", [keys(*self.focus_on(BOLD), "space")],
                 {"bold": True}),
            Step("source Win, bold", [keys(*self.focus_on(SOURCE_LIST),
                                           "Home")], {"source": 0}),
            Step("size not a number", [keys(*self.focus_on(SIZE_BOX)),
                                       text("x")], {"size": 0}),
        ]
        for number, step in enumerate(steps, 1):
            for action in step.actions:
                action()
            state = state._replace(**step.changes)
            self.wait_view(run, f"step-{number:02d}-"
                           + step.name.replace(" ", "-").replace(",", ""),
                           session.render(client, state))

        # A negative size is 65535 pixels for FreeType, too large to render
        # a letter: the program names the failed call and goes on.
        zero = session.render(client, state)
        run.keys("BackSpace")
        run.type("-5")
        self.wait_changed_and_still(run, "negative-size", zero)

        steps = [
            Step("size after the failed glyph",
                 [keys("BackSpace", "BackSpace"), text("64")], {"size": 64}),
            Step("next stops at the last character, then regular",
                 [keys(*self.focus_on(NEXT), *["space"] * 30),
                  keys(*self.focus_on(BOLD), "space")],
                 {"index": CHARACTERS - 1, "bold": False}),
        ]
        for number, step in enumerate(steps, 11):
            for action in step.actions:
                action()
            state = state._replace(**step.changes)
            self.wait_view(run, f"step-{number:02d}-"
                           + step.name.replace(" ", "-").replace(",", ""),
                           session.render(client, state))

        run.keys("Escape")
        self.wait_exit(run, "Escape", 0)
        # Standard output reaches the file only when the program ends.
        lines = run.stdout().splitlines()
        self.assertIn("FT_Render_Glyph", lines, "standard output")
        self.assertEqual(set(lines), {"FT_Render_Glyph"}, "standard output")
        self.assertEqual(run.debug_messages(), [], "debugger messages")

    def wait_changed_and_still(self, run, stage, before):
        """Waits until the view differs from `before` and then holds still
        for a second: the paint of a state whose picture is not known."""
        deadline = time.monotonic() + VIEW_DEADLINE
        picture, since = None, None
        while time.monotonic() < deadline:
            shot = run.screenshot()
            if view_changed(shot, before):
                if picture is None or view_changed(shot, picture):
                    picture, since = shot, time.monotonic()
                elif time.monotonic() - since >= 1.0:
                    break
            time.sleep(0.05)
        else:
            self.fail(f"{stage}: the view did not settle on a new picture ("
                      + self.save(f"{stage}-window", run.screenshot()) + ")")
        self.assertTrue(run.running(), f"{stage}: the program ended")
        self.save(stage, picture)

    def test_enter_in_size_box_ends_dialog(self):
        run = self.start("enter", self.folder)
        self.wait_window(run, "dialog opens")
        run.keys(*self.focus_on(SIZE_BOX), "Return")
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
    began = time.monotonic()
    program = unittest.main(argv=[sys.argv[0], *rest], exit=False,
                            verbosity=2)
    if session is not None:
        for what, seconds in session.timings.items():
            print(f"{what}: {seconds:.1f} s", file=sys.stderr)
    print(f"suite: {time.monotonic() - began:.1f} s; artifacts in "
          f"{config.artifacts}", file=sys.stderr)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
