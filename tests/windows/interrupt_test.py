#!/usr/bin/env python3
"""Ctrl+C of varnex-cli.exe under Wine: SIGINT sent to the Wine process, which Wine hands the
program as the console's Ctrl+C event, stops the run at its next record, says that the output is
incomplete and exits with 130, as on Linux. SIGINT is what ^C in a terminal sends, and what
`kill -INT` sends to the Wine process.

The run is held still while the signal comes: its records go to standard output, a pipe that
this test does not read until the pipe is full, so that the program waits in its write; the
pipe is read to its end after the signal.

    interrupt_test.py VARNEX-CLI.EXE MKSAMPLE.EXE

It runs in the Wine session of tests/windows/run-suite (VARNEX_WINE, WINEPREFIX), as a test of
ctest --preset windows.
"""
import fcntl
import os
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

PIPE_HOLDS = 65536  # a Linux pipe's room: a writer that filled it waits
RECORDS = 1000000  # far more than are written between the signal and the run's next record


def windows_path(path):
    """A path of this machine as Wine's Z: drive shows it."""
    return "Z:" + path.replace("/", "\\")


def queued(pipe):
    room = fcntl.ioctl(pipe.fileno(), termios.FIONREAD, struct.pack("i", 0))
    return struct.unpack("i", room)[0]


def main():
    cli, mksample = sys.argv[1:3]
    wine = os.environ["VARNEX_WINE"]
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "file0001.dat")
        subprocess.run([wine, mksample, "detail", "--records", str(RECORDS), windows_path(source)],
                       check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        run = subprocess.Popen(
            [wine, cli, "extract", "--single", "-", "--delimited", windows_path(source)],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 120
        while queued(run.stdout) < PIPE_HOLDS:
            if run.poll() is not None or time.monotonic() > deadline:
                run.kill()
                sys.exit("FAIL: the run never filled its standard output (status %s)"
                         % run.poll())
            time.sleep(0.05)
        run.send_signal(signal.SIGINT)
        # Wine hands the signal to the program's handler on a thread of its own; the run, still
        # held, sees it at its next record once the pipe is read.
        time.sleep(0.5)
        records, lines = run.communicate(timeout=300)
        lines = lines.decode()
        last = "ERROR: interrupted; the output in standard output is incomplete\n"
        failures = []
        if run.returncode != 130:
            failures.append("exit status %d, not 130" % run.returncode)
        if not lines.endswith(last):
            failures.append("the last line is not %r" % last)
        if "Successfully Done" in lines:
            failures.append("the run says it is done")
        if len(records) < PIPE_HOLDS or records.count(b"\r\n") >= RECORDS:
            failures.append("%d bytes of records: the run was not stopped midway" % len(records))
        if failures:
            print(lines)
            sys.exit("FAIL: " + "; ".join(failures))
        print("ok   SIGINT stops varnex-cli.exe with 130 after %d bytes: %s"
              % (len(records), last.strip()))


if __name__ == "__main__":
    main()
