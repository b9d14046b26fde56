#!/usr/bin/env python3
"""Checks the pause of the Windows build under Wine on a terminal.

    wine_pause.py console|redirected EXE DIR EXPECTED

Runs `wine EXE in.txt out.txt` in DIR, where in.txt is a problem whose
verdict is "Fuggosegorzo" and EXPECTED its transcript with LF line endings.

console     standard input and output are a new terminal: the transcript
            comes first, then cmd's "PAUSE" prompt; the program waits until
            a key is sent, then ends with status 0, and out.txt holds the
            transcript with CR LF line endings.
redirected  standard input is a terminal, standard output a file: the program
            ends without a key, and the file holds the transcript and two
            newlines, with CR LF line endings and no prompt; so does out.txt,
            without the two newlines.

Prints what went wrong and exits with 1 on failure. Nothing here waits on a
person: the key is sent by the script, and a program that never ends is
killed after LIMIT seconds.
"""
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import termios
import time

LIMIT = 120  # seconds; only reached when the program hangs or Wine is broken
# Wine's cmd writes this; a Windows in another language has its own words.
PROMPT = b"Press any key to continue"
VERDICT = b"Fuggosegorzo"


def fail(message):
    print(message)
    sys.exit(1)


def new_terminal():
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return master, slave


def screen_text(raw):
    # Wine's console draws with escape sequences and may move the cursor
    # instead of writing a space: keep the printed characters only.
    return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|[\r\n ]", b"", raw)


def read_until(master, seen, pattern):
    """Reads the terminal until the text shown matches pattern; False when
    the program ends first or LIMIT passes."""
    deadline = time.monotonic() + LIMIT
    while not re.search(pattern, screen_text(seen)):
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        ready, _, _ = select.select([master], [], [], left)
        if not ready:
            return False
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal closed: the program has ended
            return False
        if not chunk:
            return False
        seen.extend(chunk)
    return True


def crlf_transcript(expected, tail):
    with open(expected, "rb") as f:
        return (f.read() + tail).replace(b"\n", b"\r\n")


def same_file_content(path, want, what):
    with open(path, "rb") as f:
        got = f.read()
    if got != want:
        fail("%s %r, expected %r" % (what, got, want))


def console(exe, folder, expected):
    master, slave = new_terminal()
    proc = subprocess.Popen(["wine", exe, "in.txt", "out.txt"], cwd=folder,
                            stdin=slave, stdout=slave, stderr=slave)
    os.close(slave)
    try:
        seen = bytearray()
        shown = read_until(master, seen,
                           re.escape(VERDICT) + rb".*" +
                           re.escape(PROMPT.replace(b" ", b"")))
        if not shown:
            fail("no verdict followed by the prompt; the terminal showed %r"
                 % bytes(seen))
        after = screen_text(seen).split(PROMPT.replace(b" ", b""))[0]
        if not after.endswith(VERDICT):
            fail("the prompt does not come right after the verdict: %r"
                 % bytes(seen))
        try:
            proc.wait(timeout=0.5)
            fail("ended without a key press")
        except subprocess.TimeoutExpired:
            pass
        os.write(master, b"x")
        try:
            status = proc.wait(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            fail("still running after the key press")
        if status != 0:
            fail("exit status %d after the key press" % status)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        os.close(master)
    same_file_content(os.path.join(folder, "out.txt"),
                      crlf_transcript(expected, b""), "out.txt")


def redirected(exe, folder, expected):
    master, slave = new_terminal()
    console_file = os.path.join(folder, "console.txt")
    with open(console_file, "wb") as out:
        proc = subprocess.Popen(["wine", exe, "in.txt", "out.txt"],
                                cwd=folder, stdin=slave, stdout=out,
                                stderr=subprocess.DEVNULL)
    os.close(slave)
    try:
        status = proc.wait(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        fail("waited with standard output in a file")
    finally:
        os.close(master)
    if status != 0:
        fail("exit status %d" % status)
    same_file_content(console_file, crlf_transcript(expected, b"\n\n"),
                      "standard output")
    same_file_content(os.path.join(folder, "out.txt"),
                      crlf_transcript(expected, b""), "out.txt")


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("console", "redirected"):
        fail(__doc__)
    mode, exe, folder, expected = sys.argv[1:]
    if mode == "console":
        console(exe, folder, expected)
    else:
        redirected(exe, folder, expected)


if __name__ == "__main__":
    main()
