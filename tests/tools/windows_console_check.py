#!/usr/bin/env python3
"""Runs the Windows executable under wine on a pseudo-terminal, where wine gives it a real
console: Japanese text shown as characters, names typed as characters, key events at the
final key wait. (Wine's console on a terminal delivers no Ctrl-C event, and only the keys
a terminal can send: never a modifier key alone.)

    windows_console_check.py BUILD_DIR SOURCE_DIR

The command line's cases start it with a model, alone in its console and from wine's
command prompt, under names in Japanese and in characters that code page 932 lacks, once
with a model whose warning names an object in Japanese, and once with an object name that
holds control characters. srfview.exe's cases start it the same two ways, with a SURF file
that it draws and with one that it cannot read.

Each case works in a private temporary directory with the shipped sample model under the
case's name. Prints one line per case; exits with status 1 when any case fails.
"""

import os
import pty
import re
import select
import shutil
import signal
import sys
import tempfile
import time
import tty

WAIT_SECONDS = 30
ESCAPE_SEQUENCE = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")
UP_ARROW = b"\x1b[A"
# Wine's console draws a blank at the end of a write as a move of the cursor to the right.
CURSOR_FORWARD = re.compile(r"\x1b\[(\d*)C")


def message(source_dir, name):
    """A message of dialog/messages.h as the text it encodes (code page 932)."""
    with open(os.path.join(source_dir, "dialog", "messages.h"), "rb") as f:
        header = f.read()
    found = re.search(rb"\b" + name.encode() + rb'\s*=((?:\s*"(?:[^"\\]|\\.)*")+)\s*;', header)
    pieces = re.findall(rb'"((?:[^"\\]|\\.)*)"', found.group(1))
    raw = b"".join(pieces).decode("latin-1").encode("latin-1").decode("unicode_escape")
    return raw.encode("latin-1").decode("cp932")


class Console:
    """The program on a pseudo-terminal, with what it has shown so far as plain text."""

    def __init__(self, build_dir, directory, arguments=(), through_command_prompt=False,
                 program="mqo2srf.exe"):
        env = dict(os.environ, WINEPREFIX=os.path.join(build_dir, "wineprefix"),
                   WINEDEBUG="-all")
        wine = os.environ.get("WINE", "/usr/lib/wine/wine64")
        exe = os.path.join(build_dir, program)
        command = [wine, "cmd", "/c", exe] if through_command_prompt else [wine, exe]
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            # Keys reach wine's console as typed, Enter as a carriage return.
            tty.setraw(0)
            os.chdir(directory)
            os.execve(wine, command + list(arguments), env)
        self.raw = b""

    def text(self):
        shown = self.raw.decode("utf-8", "replace").replace("\r", "")
        shown = CURSOR_FORWARD.sub(lambda move: " " * int(move.group(1) or 1), shown)
        return ESCAPE_SEQUENCE.sub("", shown)

    def read_some(self, seconds):
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if not ready:
            return False
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:
            return False
        self.raw += chunk
        return bool(chunk)

    def wait_for(self, text):
        deadline = time.monotonic() + WAIT_SECONDS
        while text not in self.text():
            left = deadline - time.monotonic()
            if left <= 0 or not self.read_some(left):
                raise AssertionError("never shown: %r\nshown: %r" % (text, self.text()[-400:]))

    def type(self, data):
        os.write(self.fd, data)

    def status(self):
        """The exit status, once the program has ended; its output is read meanwhile."""
        ended = os.pidfd_open(self.pid)
        try:
            deadline = time.monotonic() + WAIT_SECONDS
            while True:
                left = deadline - time.monotonic()
                if left <= 0:
                    os.kill(self.pid, signal.SIGKILL)
                    os.waitpid(self.pid, 0)
                    raise AssertionError("did not end")
                ready, _, _ = select.select([ended, self.fd], [], [], left)
                if ended in ready:
                    break
                if not self.read_some(0):
                    # The terminal is closed: only the end is still to come.
                    select.select([ended], [], [], max(deadline - time.monotonic(), 0))
        finally:
            os.close(ended)
        while self.read_some(0):
            pass
        _, status = os.waitpid(self.pid, 0)
        return os.waitstatus_to_exitcode(status)


def last_line(text):
    return text.rstrip("\n").split("\n")[-1]


def run_case(build_dir, source_dir, stem, key, expected_status):
    """Converts the sample model saved as STEM.mqo into STEM.srf, then presses KEY."""
    with tempfile.TemporaryDirectory() as directory:
        shutil.copy(os.path.join(source_dir, "examples", "box.mqo"),
                    os.path.join(directory, stem + ".mqo"))
        console = Console(build_dir, directory)
        typed = stem.encode("utf-8")
        console.wait_for(last_line(message(source_dir, "kMqoPrompt")))
        console.type(typed + b"\r")
        console.wait_for(last_line(message(source_dir, "kSurfPrompt")))
        console.type(typed + b"\r")
        console.wait_for(stem + ".srf")  # the summary shows the names as characters
        console.wait_for(last_line(message(source_dir, "kStartConversion")))
        console.type(b"ok\r")
        console.wait_for(last_line(message(source_dir, "kContinueQuestion")))
        console.type(b"n\r")
        # A key typed once the prompt is shown waits in the console's input for the key wait.
        console.wait_for("Press key to finish")
        console.type(key)
        status = console.status()
        assert status == expected_status, "exit status %d, expected %d" % (status, expected_status)
        names = sorted(os.listdir(directory))
        assert names == sorted([stem + ".mqo", stem + ".srf"]), names
        with open(os.path.join(directory, stem + ".srf"), "rb") as f:
            surf = f.read()
        assert surf.startswith(b"SURF\r\n") and surf.endswith(b"\r\nE"), surf[:40]


def run_command_line_case(build_dir, source_dir, stem, through_command_prompt):
    """Converts the sample model saved as STEM.mqo from the command line. Started alone in
    its console, as a model dropped on the program's icon, the program waits for a key
    before it ends; started from a command prompt, which shares the console, it never does.
    """
    with tempfile.TemporaryDirectory() as directory:
        shutil.copy(os.path.join(source_dir, "examples", "box.mqo"),
                    os.path.join(directory, stem + ".mqo"))
        console = Console(build_dir, directory, [stem + ".mqo"], through_command_prompt)
        console.wait_for(stem + ".mqo -> " + stem + ".srf: 11 vertices, 7 faces, 2 materials")
        if not through_command_prompt:
            console.wait_for(KEY_TO_CLOSE)
            console.type(b"x")
        status = console.status()
        assert status == 0, "exit status %d, expected 0" % status
        assert (KEY_TO_CLOSE in console.text()) != through_command_prompt, console.text()
        names = sorted(os.listdir(directory))
        assert names == sorted([stem + ".mqo", stem + ".srf"]), names


def run_warning_case(build_dir, source_dir):
    """A warning names an object in the model's own bytes (Shift_JIS): the console shows
    them as characters, as it shows the program's Japanese texts."""
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(source_dir, "examples", "box.mqo"), "rb") as f:
            model = f.read()
        # "箱" in code page 932, mirrored, the mirror line on line 13.
        model = model.replace(b'Object "box" {', b'Object "\x94\xa0" {\r\n\tmirror 1', 1)
        with open(os.path.join(directory, "box.mqo"), "wb") as f:
            f.write(model)
        console = Console(build_dir, directory, ["box.mqo"], through_command_prompt=True)
        console.wait_for('mqo2srf: box.mqo:13: warning: object "\u7bb1" is mirrored (X)')
        console.wait_for("box.mqo -> box.srf: 11 vertices, 7 faces, 2 materials")
        status = console.status()
        assert status == 0, "exit status %d, expected 0" % status


def run_escapes_case(build_dir, source_dir):
    """An object name of a UTF-8 document with a title sequence and a C1 control in it: the
    console shows the controls as escapes and the rest as characters."""
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(source_dir, "examples", "box.mqo"), "rb") as f:
            model = f.read()
        # "箱" in UTF-8 after an OSC title sequence and a CSI control (U+009B).
        name = b"o\x1b]0;T\x07\xc2\x9b\xe7\xae\xb1"
        model = model.replace(b"Format Text Ver 1.0\r\n", b"Format Text Ver 1.0\r\nCodePage utf8\r\n", 1)
        model = model.replace(b'Object "box" {', b'Object "' + name + b'" {\r\n\tmirror 1', 1)
        with open(os.path.join(directory, "box.mqo"), "wb") as f:
            f.write(model)
        console = Console(build_dir, directory, ["box.mqo"], through_command_prompt=True)
        console.wait_for('warning: object "o\\x1b]0;T\\x07\\u009b\u7bb1" is mirrored (X)')
        console.wait_for("box.mqo -> box.srf: 11 vertices, 7 faces, 2 materials")
        status = console.status()
        assert status == 0, "exit status %d, expected 0" % status
        assert "\x07" not in console.text(), console.text()


KEY_TO_CLOSE = "Press a key to close this window"
SURF_TRIANGLE = b"SURF\r\nV 0 0 0 R\r\nV 1 0 0 R\r\nV 0 1 0 R\r\nF\r\nC 992\r\nV 0 1 2\r\nE\r\nE"


def run_srfview_case(build_dir, model, shown, expected_status, through_command_prompt):
    """srfview.exe given MODEL, as a file dropped on its icon or from a command prompt: its
    line (SHOWN) stays on the screen until a key is pressed, where the console is its own.
    MODEL is written only when it is m.srf."""
    with tempfile.TemporaryDirectory() as directory:
        if model == "m.srf":
            with open(os.path.join(directory, model), "wb") as f:
                f.write(SURF_TRIANGLE)
        console = Console(build_dir, directory, [model], through_command_prompt, "srfview.exe")
        console.wait_for(shown)
        if not through_command_prompt:
            console.wait_for(KEY_TO_CLOSE)
            time.sleep(0.5)  # the key wait has begun reading events
            console.type(b"x")
        status = console.status()
        assert status == expected_status, "exit status %d, expected %d" % (status,
                                                                           expected_status)
        assert (KEY_TO_CLOSE in console.text()) != through_command_prompt, console.text()
        names = sorted(os.listdir(directory))
        wanted = ["m.png", "m.srf"] if model == "m.srf" else []
        assert names == wanted, names

CASES = [
    ("EnterGivesThirteen", "box", b"\r", 13),
    ("SpaceGivesThirtyTwo", "box", b" ", 32),
    ("CursorKeyGivesZero", "box", UP_ARROW, 0),
    ("JapaneseNamesTypedAsCharacters", "\u30bd\u30d5\u30c8", b"q", ord("q")),
]

COMMAND_LINE_CASES = [
    ("DroppedModelWaitsForAKey", "\u30bd\u30d5\u30c8", False),
    ("FromACommandPromptNeverWaits", "box", True),
    # Names that code page 932 lacks: converted, and shown as their characters.
    ("KoreanNameShownAsCharacters", "\ubaa8\ub378", True),
    ("AccentedNameShownAsCharacters", "caf\u00e9", False),
]

DRAWN = "m.srf -> m.png: 3 vertices, 1 face"
UNREADABLE = "srfview: none.srf: cannot read: No such file or directory"
SRFVIEW_CASES = [
    ("SrfviewDroppedFileWaitsForAKey", "m.srf", DRAWN, 0, False),
    ("SrfviewDroppedFileItCannotReadWaitsForAKey", "none.srf", UNREADABLE, 2, False),
    ("SrfviewFromACommandPromptNeverWaits", "m.srf", DRAWN, 0, True),
]


def main():
    build_dir = os.path.abspath(sys.argv[1])
    source_dir = os.path.abspath(sys.argv[2])
    failed = 0
    runs = [(name, run_case, (build_dir, source_dir, stem, key, status))
            for name, stem, key, status in CASES]
    runs += [(name, run_command_line_case, (build_dir, source_dir, stem, prompt))
             for name, stem, prompt in COMMAND_LINE_CASES]
    runs.append(("WarningShowsTheObjectNameAsCharacters", run_warning_case,
                 (build_dir, source_dir)))
    runs.append(("ControlCharactersOfAnObjectNameAsEscapes", run_escapes_case,
                 (build_dir, source_dir)))
    if os.path.exists(os.path.join(build_dir, "srfview.exe")):
        runs += [(name, run_srfview_case, (build_dir, model, shown, status, prompt))
                 for name, model, shown, status, prompt in SRFVIEW_CASES]
    for name, run, arguments in runs:
        try:
            run(*arguments)
            print("passed  console: %s" % name)
        except AssertionError as e:
            failed = 1
            print("FAILED  console: %s: %s" % (name, e))
    return failed


if __name__ == "__main__":
    sys.exit(main())
