#!/usr/bin/env python3
"""The real calculator driven through a pseudo-terminal, one reply at a time, as a person types.

Usage: terminal_session.py MELTREDOX

Standard input is the terminal, so the program helps the person along; standard output must
still be the bytes of the same session piped in, but for the prompt asked again after a typo.
"""

import os
import pty
import select
import subprocess
import sys

BIN = sys.argv[1]
# A guard against a hang, not a measure of speed: every step takes milliseconds.
PATIENCE_S = 60

MELT = ["1", "50", "1.5", "15", "10", "0.2", "8", "11", "2.5", "0.5", "0.2"]  # H2O, oxides
REPORT = b"      1.62                    8.38\n"
FMQ_PROMPT = b" Oxygen fugacity relative to FMQ buffer\n"
TEMPERATURE_PROMPT = b" temperature(K):\n"
RESTART = (b"meltredox: pressure 0.0005 kbar is below 0.001 kbar: "
           b"the melt is asked again from its first value\n")
TYPO = b'meltredox: "147o" is not a number: type the temperature in K\n'
CELSIUS = ("meltredox: warning: temperature 1050 K is below 1073.15 K (800 \u00b0C): "
           "did you type \u00b0C? 1050 \u00b0C is 1323.15 K; the value is used as typed\n").encode()
GOODBYE = b"meltredox: end of input: goodbye\n"
END_OF_FILE = (b"meltredox: end of file during a read: "
               b"the input ended before the reply that was asked for\n")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


class Terminal:
    """The program with a pty as standard input; `screen` True puts its output there as well."""

    def __init__(self, screen=False):
        self.master, slave = pty.openpty()
        sink = slave if screen else subprocess.PIPE
        self.process = subprocess.Popen([BIN], stdin=slave, stdout=sink, stderr=sink)
        os.close(slave)
        self.streams = {self.master: b""}
        if not screen:
            self.streams[self.process.stdout.fileno()] = b""
            self.streams[self.process.stderr.fileno()] = b""
        self.seen = {fd: 0 for fd in self.streams}
        self.open = set(self.streams)

    def out(self):
        return self.process.stdout.fileno()

    def err(self):
        return self.process.stderr.fileno()

    def type(self, reply):
        os.write(self.master, reply.encode() + b"\r" if isinstance(reply, str) else reply)

    def pump(self, timeout):
        ready, _, _ = select.select(list(self.open), [], [], timeout)
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:  # the terminal's other end closed with the program
                data = b""
            if data:
                self.streams[fd] += data
            else:
                self.open.discard(fd)
        return bool(ready)

    def expect(self, fd, text):
        """Waits until `text` comes on `fd` after what was expected there before."""
        for _ in range(PATIENCE_S * 10):
            at = self.streams[fd].find(text, self.seen[fd])
            if at >= 0:
                self.seen[fd] = at + len(text)
                return True
            if not self.pump(0.1) and self.process.poll() is not None and not self.pump(0.1):
                break  # the program has ended and has nothing more to say
        check(False, f"{text!r} never came; got {self.streams[fd][self.seen[fd]:][-300:]!r}")
        return False

    def finish(self):
        try:
            status = self.process.wait(PATIENCE_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = self.process.wait()
            check(False, "the program did not end")
        while self.open - {self.master} and self.pump(1):
            pass
        os.close(self.master)
        return status


def piped(replies):
    """The same session from a pipe: the bytes a transcript holds."""
    done = subprocess.run([BIN], input="".join(r + "\n" for r in replies).encode(),
                          capture_output=True, timeout=PATIENCE_S)
    return done.returncode, done.stdout, done.stderr


# Mode 2 as a new user meets it: a pressure in bar-sized kbar, a typo, a temperature in °C, and
# Ctrl-D to leave. Standard output and standard error each checked whole.
t = Terminal()
t.expect(t.out(), b" Please input number:\n")
t.type("2")
t.expect(t.out(), FMQ_PROMPT)
t.type("0.656569")
t.expect(t.out(), b" pressure(kbar):\n")
t.type("0.0005")
t.expect(t.err(), RESTART)
t.expect(t.out(), FMQ_PROMPT)
t.type("0.656569")
t.expect(t.out(), b" pressure(kbar):\n")
t.type("1")
t.expect(t.out(), TEMPERATURE_PROMPT)
t.type("147o")
t.expect(t.err(), TYPO)
t.expect(t.out(), TEMPERATURE_PROMPT)  # the same prompt again; the values so far are kept
t.type("1473.15")
for reply in MELT:
    t.type(reply)
t.expect(t.out(), REPORT)
# The second melt keeps everything but the temperature, typed in °C.
t.expect(t.out(), FMQ_PROMPT)
t.type("/")
t.type("/")
t.expect(t.out(), TEMPERATURE_PROMPT)
t.type("1050")
t.expect(t.err(), CELSIUS)
for _ in MELT:
    t.type("/")
t.expect(t.out(), FMQ_PROMPT)
t.type(b"\x04")  # Ctrl-D at the first prompt of the third cycle
status = t.finish()
check(status == 0, f"Ctrl-D at the first prompt of a cycle: status {status}, expected 0")
check(t.streams[t.err()] == RESTART + TYPO + CELSIUS + GOODBYE,
      f"standard error: {t.streams[t.err()]!r}")

pipe_status, pipe_out, pipe_err = piped(
    ["2", "0.656569", "0.0005", "0.656569", "1", "1473.15", *MELT, "/", "/", "1050"] +
    ["/"] * len(MELT))
check(pipe_status == 1 and pipe_err == END_OF_FILE, "the piped session stops at its end")
check(pipe_out.count(REPORT) == 1, "the piped session reports the first melt")
first_temperature = pipe_out.find(TEMPERATURE_PROMPT)
expected_out = (pipe_out[:first_temperature] + TEMPERATURE_PROMPT +
                pipe_out[first_temperature:])
check(t.streams[t.out()] == expected_out,
      "standard output at the terminal differs from the piped session's")

# What the person sees, everything on the one terminal: each note follows the reply it is about
# and comes before the prompt that follows; Ctrl-D within a cycle stops as it always has.
t = Terminal(screen=True)
t.expect(t.master, b" Please input number:\r\n")
t.type("1")
t.expect(t.master, b" Oxygen fugacity relative to NNO buffer\r\n")
t.type("0")
t.type("1")
t.expect(t.master, b" temperature(K):\r\n")
t.type("147o")
t.expect(t.master, b"147o\r\n" + TYPO.replace(b"\n", b"\r\n") + b" temperature(K):\r\n")
t.type("1473.15")
t.expect(t.master, b" total H2O (wt%) in the system:\r\n")
t.type("-4")
t.expect(t.master, b"-4\r\nmeltredox: warning: total H2O content -4 wt% is negative; "
         b"the value is used as typed\r\n SiO2:\r\n")
t.type(b"\x04")
t.expect(t.master, END_OF_FILE.replace(b"\n", b"\r\n"))
status = t.finish()
check(status == 1, f"Ctrl-D within a cycle: status {status}, expected 1")

if failures:
    sys.exit(1)
print("terminal sessions passed")
