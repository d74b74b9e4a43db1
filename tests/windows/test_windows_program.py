#!/usr/bin/python3
"""End-to-end suite of the Windows program: Glyphmere.exe under Wine.

One private X server and one fresh Wine prefix serve the whole run (and,
when run as root, a second prefix of an unprivileged user for the
unreadable-file cases). The start-up cases, the rows of
tests/startup/cases.txt that the Linux start-up tests run too, check exit
codes and debugger messages for missing and broken font files and the fonts
folder fallback; the dialog cases drive the program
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

import pictures
import wine_session
from pictures import Image
from wine_session import SessionError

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

CASE_TABLE = os.path.join("tests", "startup", "cases.txt")
# The demo font set names the six local files in the order the program opens
# them, the order of the case table's local column (a C++ test holds it to
# the program's own table).
DEMO_FONTS = os.path.join("scripts", "demo-fonts.txt")
FOLDER_FONTS = os.path.join("tests", "startup", "folder-fonts.txt")

WHITE = b"\xff\xff\xff"
BLUE = b"\x00\x00\xff"

config = None
session = None


def slug(text):
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")


def view_changed(picture, before):
    """Whether the glyph views differ; the band above changes on its own
    (the caret blinks)."""
    return (picture.rows(CONTROL_BAND, picture.height)
            != before.rows(CONTROL_BAND, before.height))


def view_colours(picture):
    view = picture.rows(CONTROL_BAND, picture.height)
    return {view[i:i + 3] for i in range(0, len(view), 3)}


# A state of the dialog. The size is a number once one is typed; before,
# "fitted": the size the program fits to the client area on its own, which
# render_view takes from the Linux program's size handler.
State = collections.namedtuple("State", "source bold size index")
FITTED = "fitted"


# A row of the start-up case table; see its top for the columns.
Case = collections.namedtuple(
    "Case", "name local folder windir init code stream message")


def _unescape(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "\\": "\\"}[m.group(1)],
                  text)


def read_startup_cases(path):
    """The rows of the start-up case table, in order."""
    cases = []
    with open(path) as table:
        for line in table:
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = line.split(None, 7)
            if len(fields) != 8:
                raise ValueError(f"{path}: a row needs 8 columns: {line!r}")
            name, local, folder, windir, init, code, stream, message = fields
            message = message.strip()
            cases.append(Case(
                name, local, "" if folder == "-" else folder, windir, init,
                int(code), None if stream == "-" else stream,
                None if message == "-" else _unescape(message)))
    return cases


def read_font_list(path):
    """A font list in the format of scripts/demo-fonts.txt ("name path
    package" lines): a mapping from name to path, in the list's order."""
    fonts = {}
    with open(path) as listing:
        for line in listing:
            fields = line.split()
            if len(fields) >= 2 and not fields[0].startswith("#"):
                fonts[fields[0]] = fields[1]
    return fonts


def cannot_run(case):
    """Why this suite cannot run a row of the table, or None."""
    if case.windir != "normal":
        return ("the Windows directory under Wine is the prefix's "
                "C:\\windows; it cannot be made long, of an edge length or "
                "unset")
    if case.init != "ok":
        return ("FreeType is linked into the Windows program; nothing can "
                "make its start fail from outside")
    if "u" in case.local and os.geteuid() == 0 and not shutil.which("setpriv"):
        return ("root reads files without read permission, and setpriv is "
                "not there to run Wine as another user")
    return None


class Session:
    """The X server, the Wine prefix and the font files of one suite run."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="glyphmere-wine-")
        self.display = wine_session.Display(
            os.path.join(config.artifacts, "xvfb.log"))
        self.prefix = None
        self.timings = {}
        self.fonts = os.path.join(self.work, "fonts")
        self.local_fonts = tuple(read_font_list(
            os.path.join(config.source_dir, DEMO_FONTS)))
        # The fonts folder copies differ from the local files, so that a
        # picture shows which of the two was opened.
        self.fallback = read_font_list(
            os.path.join(config.source_dir, FOLDER_FONTS))
        self.renders = {}
        # A prefix of an unprivileged user, made when a case needs one.
        self.unprivileged_prefix = None

    def start(self):
        subprocess.run(["bash", os.path.join(config.source_dir, "scripts",
                                             "demo-fonts.sh"), self.fonts],
                       check=True)
        # The program as every user may read it: the checkout may lie under
        # a home folder of mode 0700, and some cases run as another user.
        program = os.path.join(self.work, "program")
        os.makedirs(program)
        for path in (self.work, program):
            os.chmod(path, 0o755)
        self.exe = os.path.join(program, os.path.basename(config.exe))
        shutil.copyfile(config.exe, self.exe)
        os.chmod(self.exe, 0o755)
        began = time.monotonic()
        self.display.start()
        self.prefix = wine_session.WinePrefix(
            os.path.join(self.work, "prefix"), self.display.name)
        self.prefix.create()
        self.timings["X server and Wine prefix"] = time.monotonic() - began

    def prefix_as_nobody(self):
        """A prefix whose runs are an unprivileged user's, without a
        display: for start-up failures, which open no window."""
        if self.unprivileged_prefix is None:
            began = time.monotonic()
            self.unprivileged_prefix = wine_session.WinePrefix(
                os.path.join(self.work, "prefix-nobody"), None,
                wine_session.AS_NOBODY)
            self.unprivileged_prefix.create()
            self.timings["unprivileged Wine prefix"] = (time.monotonic()
                                                        - began)
        return self.unprivileged_prefix

    def stop(self):
        for prefix in (self.prefix, self.unprivileged_prefix):
            if prefix is not None:
                prefix.stop()
        self.prefix = self.unprivileged_prefix = None
        self.display.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def case_folder(self, name, files):
        """A current directory for one run, which every user may read.
        `files` maps a file name to a font file's path or to "text" (a file
        that is not a font), "empty", "folder" (a folder under the file's
        name) or "no-read" (the font without any permission)."""
        folder = os.path.join(self.work, "cases", name)
        os.makedirs(folder)
        for path in (self.work, os.path.dirname(folder), folder):
            os.chmod(path, 0o755)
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
                os.chmod(path, 0o644)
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

    def start(self, name, folder, prefix=None):
        run = wine_session.Run(prefix or session.prefix, session.exe, folder,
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
            difference = pictures.compare_rows(picture, wanted, CONTROL_BAND)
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
                pictures.difference_picture(picture, wanted, CONTROL_BAND)))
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


class StartupTest(ProgramTestCase):
    """Opening the six faces, one run for each row of the start-up case
    table: the exit code and debugger message of the first failure in the
    order Win, Win bold, Ros, Ros bold, Wine, Wine bold, and the fonts folder
    fallback of the two Win files."""

    def test_startup(self):
        kinds = {"t": "text", "e": "empty", "d": "folder", "u": "no-read"}
        not_a_font = os.path.join(session.work, "not-a-font.ttf")
        with open(not_a_font, "w") as out:
            out.write("This is not a font.\n")
        fallback = session.fallback
        # The letters of the folder column: what each puts in the fonts
        # folder.
        folder_files = {
            "r": {"tahoma.ttf": fallback["tahoma.ttf"]},
            "b": {"tahomabd.ttf": fallback["tahomabd.ttf"]},
            "t": {"tahoma.ttf": not_a_font},
            "o": {f"{source}-{name}": path for source in ("ros", "wine")
                  for name, path in fallback.items()},
        }
        cases = read_startup_cases(os.path.join(config.source_dir,
                                                CASE_TABLE))
        for number, case in enumerate(cases):
            with self.subTest(case.name):
                reason = cannot_run(case)
                if reason is not None:
                    print(f"\nstart-up case {case.name} not run here: "
                          f"{reason}", file=sys.stderr)
                    self.skipTest(reason)
                self.assertEqual(len(case.local), len(session.local_fonts))
                files = {}
                for name, letter in zip(session.local_fonts, case.local):
                    if letter == "f":
                        files[name] = os.path.join(session.fonts, name)
                    elif letter != "-":
                        files[name] = kinds[letter]
                prefix = session.prefix
                if "u" in case.local and os.geteuid() == 0:
                    prefix = session.prefix_as_nobody()
                fonts = {}
                for letter in case.folder:
                    fonts.update(folder_files[letter])
                prefix.set_fonts(fonts)
                name = f"startup-{number:02d}-{case.name}"
                run = self.start(name, session.case_folder(name, files),
                                 prefix)
                try:
                    if case.code == 0:
                        self.check_dialog_opens(run, case)
                    else:
                        self.check_startup_fails(run, case)
                finally:
                    # A failed case must not leave its window over the next,
                    # and the next starts on a prefix at rest.
                    run.stop()
                    prefix.wait_idle()

    def check_startup_fails(self, run, case):
        code = run.wait(EXIT_TIMEOUT)
        self.assertIsNotNone(code, f"{case.name}: still running after "
                             f"{EXIT_TIMEOUT:.0f} s")
        self.assertEqual(code, case.code, f"{case.name}: exit code")
        debug = [case.message] if case.stream == "debug" else []
        self.assertEqual(run.debug_messages(), debug,
                         f"{case.name}: debugger messages")
        self.assertEqual(run.stdout(),
                         case.message if case.stream == "stdout" else "",
                         f"{case.name}: standard output")

    def check_dialog_opens(self, run, case):
        """The view shows the first character in each Win face: the local
        file's, or the fonts folder copy's where the local file is not a
        font that opens; regular first, then bold after ticking Bold."""
        client = self.wait_window(run, case.name)
        copies = [name for name, letter in
                  zip(("tahoma.ttf", "tahomabd.ttf"), case.local)
                  if letter != "f"]
        fonts = session.fonts_with_win(copies) if copies else session.fonts
        state = State(source=0, bold=False, size=FITTED, index=0)
        self.wait_view(run, f"{case.name} regular",
                       session.render(client, state, fonts))
        run.keys(*["Tab"] * BOLD, "space")
        self.wait_view(run, f"{case.name} bold",
                       session.render(client, state._replace(bold=True),
                                      fonts))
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
            {name: os.path.join(session.fonts, name)
             for name in session.local_fonts})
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
        state = State(source=0, bold=False, size=FITTED, index=0)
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
