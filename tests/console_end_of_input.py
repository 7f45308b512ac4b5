#!/usr/bin/env python3
"""Runs the Windows program under Wine at a console, which Wine makes of a pseudo-terminal,
answers the prompt with Control-Z and Enter, and checks that the run took the default of 16.

Usage: console_end_of_input.py COMMAND... (the emulator's command, then the program)."""
import os
import pty
import select
import sys
import termios
import time


def main():
    child, terminal = pty.fork()
    if child == 0:
        os.execvp(sys.argv[1], sys.argv[1:])
    output = b""

    def read_until(done, seconds):
        nonlocal output
        deadline = time.monotonic() + seconds
        while not done() and time.monotonic() < deadline:
            ready, _, _ = select.select([terminal], [], [], 0.1)
            if ready:
                try:
                    got = os.read(terminal, 65536)
                except OSError:  # the program has ended and closed the terminal
                    return
                if not got:
                    return
                output += got

    # What is typed before Wine's console has set the terminal up for itself, as it takes each
    # key on its own, is lost.
    read_until(lambda: b"N?" in output
               and not termios.tcgetattr(terminal)[3] & termios.ICANON, 60)
    time.sleep(0.5)
    # Wine leaves the terminal's signal characters on, which would take Control-Z for the
    # terminal's suspend; a Windows console passes it to the program as a character.
    attributes = termios.tcgetattr(terminal)
    attributes[3] &= ~termios.ISIG
    termios.tcsetattr(terminal, termios.TCSANOW, attributes)
    os.write(terminal, b"\x1a\r")
    ended, status = 0, 0

    def has_ended():
        nonlocal ended, status
        if ended == 0:
            ended, status = os.waitpid(child, os.WNOHANG)
        return ended != 0

    read_until(has_ended, 60)
    if not has_ended():
        os.kill(child, 9)
        os.waitpid(child, 0)
        sys.exit("the program did not end after Control-Z and Enter:\n"
                 + output[-2000:].decode(errors="replace"))
    if os.waitstatus_to_exitcode(status) != 0 or b"Reference Values for N = 16" not in output:
        sys.exit("the run did not take 16 after Control-Z and Enter:\n"
                 + output[-2000:].decode(errors="replace"))


main()
