"""Running the Windows program under Wine on a private X server.

An X server of its own (Xvfb, display chosen by the server), fresh Wine
prefixes, runs of the program with their exit codes, debugger messages and
standard output, keyboard input with xdotool and screenshots with
ImageMagick's import (as pictures.Image). Every process started here is
ended by its id; waits poll with a bounded timeout.

There is no window manager: the program's X window is then its client area
only, and keys go to the window that has the X input focus.
"""

import os
import re
import select
import shutil
import signal
import subprocess
import time

from pictures import Image


class SessionError(Exception):
    """A step of the session failed; the text says which and what was seen."""


def _end_process(process, grace=5.0):
    """Ends one process by its id: SIGTERM, then SIGKILL after `grace` s."""
    if process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=grace)


def poll(condition, timeout, interval=0.05):
    """Calls `condition` until it returns a true value or `timeout` seconds
    pass; returns that value, or None on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


class Display:
    """An Xvfb server on a display it picks itself (-displayfd), so that
    suites running at the same time never share one."""

    def __init__(self, log_path):
        self.log_path = log_path
        self.process = None
        self.name = None

    def start(self, timeout=30.0):
        read_end, write_end = os.pipe()
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                stdout=log, stderr=log)
        os.close(write_end)
        text = b""
        deadline = time.monotonic() + timeout
        try:
            while not text.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(left, 0))
                if not ready:
                    raise SessionError(
                        f"Xvfb gave no display number within {timeout:.0f} s "
                        f"(log: {self.log_path})")
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise SessionError("Xvfb ended before naming its display "
                                       f"(log: {self.log_path})")
                text += chunk
        finally:
            os.close(read_end)
        self.name = ":" + text.decode().strip()

    def stop(self):
        if self.process is not None:
            _end_process(self.process)
            self.process = None


# Runs a command as an unprivileged user (util-linux), for root, who reads
# files without read permission.
AS_NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


class WinePrefix:
    """A fresh Wine prefix (32-bit) in `path`, with its own wineserver, on X
    display `display` (None: no display, for programs that never open a
    window). With `launcher` (AS_NOBODY) everything in it runs through that
    command; Wine wants a prefix owned by the user who runs it."""

    def __init__(self, path, display, launcher=()):
        self.path = path
        self.launcher = list(launcher)
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": path,
            "WINEARCH": "win32",
            "WINEDEBUG": "-all",
            # No Mono or Gecko installers: the program needs neither.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        if display is not None:
            self.env["DISPLAY"] = display
        else:
            self.env.pop("DISPLAY", None)
        if self.launcher:
            # Wine keeps files in the home folder too.
            self.env["HOME"] = path
        for name in ("WAYLAND_DISPLAY", "XAUTHORITY"):
            self.env.pop(name, None)

    @property
    def fonts_dir(self):
        return os.path.join(self.path, "drive_c", "windows", "Fonts")

    def _run(self, command, timeout, stage):
        try:
            done = subprocess.run(self.launcher + command, env=self.env,
                                  timeout=timeout,
                                  stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT)
        except subprocess.TimeoutExpired as error:
            raise SessionError(f"{stage}: no result within {timeout:.0f} s")\
                from error
        if done.returncode != 0:
            raise SessionError(f"{stage}: exit code {done.returncode}\n"
                               + done.stdout.decode(errors="replace"))

    def create(self):
        if self.launcher:
            os.makedirs(self.path)
            user = subprocess.run(self.launcher + ["id", "-u"], check=True,
                                  stdout=subprocess.PIPE).stdout
            group = subprocess.run(self.launcher + ["id", "-g"], check=True,
                                   stdout=subprocess.PIPE).stdout
            os.chown(self.path, int(user), int(group))
        self._run(["wineboot", "--init"], 300, "wineboot --init")
        os.makedirs(self.fonts_dir, exist_ok=True)
        # Wine's default theme paints dialogs (245, 245, 245); the button
        # face colour of Windows, and of the Linux program, is (240, 240,
        # 240). The program does not choose it, so the suite pins it.
        self._run(["wine", "reg", "add", r"HKCU\Control Panel\Colors", "/v",
                   "ButtonFace", "/d", "240 240 240", "/f"], 120,
                  "setting the button face colour")

    def set_fonts(self, files):
        """Makes the prefix's Fonts folder hold exactly `files`, a mapping
        from file name to the path of the file to copy there."""
        for name in os.listdir(self.fonts_dir):
            os.remove(os.path.join(self.fonts_dir, name))
        for name, source in files.items():
            shutil.copyfile(source, os.path.join(self.fonts_dir, name))

    def wait_idle(self, timeout=30.0):
        """Waits until the prefix's wineserver, whose last program has
        ended, has gone as well. A program started while the server is on
        its way out can reach it as it goes and fail ("Connection reset by
        peer", exit code 1), so runs that follow each other wait."""
        try:
            subprocess.run(self.launcher + ["wineserver", "-w"], env=self.env,
                           timeout=timeout, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        except subprocess.TimeoutExpired as error:
            raise SessionError("the wineserver is still running "
                               f"{timeout:.0f} s after its last program")\
                from error

    def stop(self):
        """Ends the prefix's wineserver and every Wine process in it."""
        try:
            subprocess.run(self.launcher + ["wineserver", "-k"], env=self.env,
                           timeout=30,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            pass


# A line of WINEDEBUG=+debugstr: the text given to OutputDebugStringA,
# quoted, with C escapes.
_DEBUGSTR = re.compile(
    r'^[0-9a-f]+:[a-z]+:debugstr:OutputDebugStringA "(.*)"$')
_ESCAPE = re.compile(r'\\(x[0-9a-fA-F]{2}|[0-7]{1,3}|.)')
_SIMPLE_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"',
                   "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def _unescape(text):
    def replace(match):
        escape = match.group(1)
        if escape[0] == "x":
            return chr(int(escape[1:], 16))
        if escape[0].isdigit():
            return chr(int(escape, 8))
        return _SIMPLE_ESCAPES.get(escape, escape)
    return _ESCAPE.sub(replace, text)


def debug_messages(stderr_text):
    """The texts the program gave OutputDebugStringA, in order."""
    messages = []
    for line in stderr_text.splitlines():
        match = _DEBUGSTR.match(line)
        if match:
            messages.append(_unescape(match.group(1)))
    return messages


class Run:
    """One run of a Windows program under Wine, from folder `cwd`."""

    def __init__(self, prefix, exe, cwd, log_base):
        self.prefix = prefix
        self.exe = exe
        self.cwd = cwd
        self.stdout_path = log_base + ".stdout"
        self.stderr_path = log_base + ".stderr"
        self.process = None
        self.window = None

    def start(self):
        env = dict(self.prefix.env)
        env["WINEDEBUG"] = "fixme-all,+debugstr"
        with open(self.stdout_path, "wb") as out, \
                open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(
                self.prefix.launcher + ["wine", self.exe], cwd=self.cwd,
                env=env,
                stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        return self

    @property
    def pid(self):
        return self.process.pid

    def wait(self, timeout):
        """The exit code, or None if the program still runs after
        `timeout` seconds."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def running(self):
        return self.process.poll() is None

    def stop(self):
        if self.process is not None:
            _end_process(self.process)

    def stdout(self):
        with open(self.stdout_path, "rb") as file:
            return file.read().decode(errors="replace")

    def stderr(self):
        with open(self.stderr_path, "rb") as file:
            return file.read().decode(errors="replace")

    def debug_messages(self):
        return debug_messages(self.stderr())

    # The window.

    def _xdotool(self, *args, timeout=15.0):
        try:
            done = subprocess.run(["xdotool", *args], env=self.prefix.env,
                                  timeout=timeout, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        except subprocess.TimeoutExpired as error:
            raise SessionError(f"xdotool {' '.join(args)}: no result within "
                               f"{timeout:.0f} s") from error
        return done.returncode, done.stdout.decode().strip()

    def find_window(self, title, timeout):
        """Waits for the program's visible top-level window called `title`
        and returns its X id; None when the program ends first or the time
        runs out."""
        pattern = "^" + re.escape(title) + "$"

        def found():
            if not self.running():
                return "ended"
            code, out = self._xdotool("search", "--onlyvisible", "--pid",
                                      str(self.pid), "--name", pattern)
            return out.split()[0] if code == 0 and out else None

        window = poll(found, timeout, interval=0.1)
        if window in (None, "ended"):
            return None
        self.window = window
        return window

    def focus(self):
        """Gives the window the X input focus and checks that it has it."""
        def focused():
            self._xdotool("windowfocus", "--sync", self.window)
            code, out = self._xdotool("getwindowfocus")
            return code == 0 and out == self.window
        if not poll(focused, 10.0, interval=0.2):
            raise SessionError(f"window {self.window} does not take the "
                               "input focus")

    def keys(self, *names):
        """Presses keys (X keysym names) one after the other."""
        self.focus()
        code, _ = self._xdotool("key", "--delay", "40", *names)
        if code != 0:
            raise SessionError(f"xdotool key {' '.join(names)} failed")

    def type(self, text):
        """Types `text`; '--' keeps a leading '-' from reading as an
        option."""
        self.focus()
        code, _ = self._xdotool("type", "--delay", "40", "--", text)
        if code != 0:
            raise SessionError(f"xdotool type {text!r} failed")

    def screenshot(self, timeout=15.0):
        """The window's pixels. import blocks on a window that has gone,
        hence the timeout."""
        try:
            done = subprocess.run(
                ["import", "-window", self.window, "-depth", "8", "ppm:-"],
                env=self.prefix.env, timeout=timeout,
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                stderr=subprocess.PIPE)
        except subprocess.TimeoutExpired as error:
            raise SessionError(f"import of window {self.window}: no picture "
                               f"within {timeout:.0f} s") from error
        if done.returncode != 0:
            raise SessionError(f"import of window {self.window} failed: "
                               + done.stderr.decode(errors="replace"))
        return Image.from_ppm(done.stdout)
