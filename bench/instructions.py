#!/usr/bin/env python3
"""Instructions per record of every case of bench/run.py, counted by callgrind.

    bench/instructions.py [--baseline-rev REV | --baseline PATH] [--args ARGS]
                          [--baseline-args ARGS] [--mib 16] [--cases REGEX] [-j 6]

callgrind counts the instructions a run executes, not its seconds: the count repeats for the
same binary, input and arguments whatever else the machine does, so a change of a few percent
shows, and several runs can go at once. Each case (bench/cases.py) runs once per build on inputs
of --mib MiB made by mksample; the table gives the instructions of the whole process over the
records of its input, side by side for the build and the baseline, with the change from the
baseline, and for the shapes each count over the one-date shape's in the same mode.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

import builds
import cases


def count(argv, folder):
    """The instructions callgrind counts for one run of argv in folder."""
    out = os.path.join(folder, "callgrind.out")
    done = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + argv,
                          cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True, errors="replace")
    found = re.search(r"Collected : (\d+)", done.stderr)
    if done.returncode != 0 or not found:
        tail = " / ".join(done.stderr.strip().splitlines()[-3:])
        raise RuntimeError(f"exit status {done.returncode} under callgrind: {tail}")
    return int(found.group(1))


class Counter:
    def __init__(self, mksample, mib, work):
        self.mksample = mksample
        self.mib = mib
        self.work = work
        self.inputs = {}
        self.runs = 0

    def input(self, input_):
        if input_ not in self.inputs:
            path = os.path.join(self.work, input_.name.replace(" ", "-") + ".dat")
            self.inputs[input_] = (path, input_.make(self.mksample, path, self.mib))
        return self.inputs[input_]

    def per_record(self, case, program):
        path, records = self.input(case.input)
        self.runs += 1
        folder = os.path.join(self.work, f"run{self.runs}")
        os.makedirs(folder)
        name = os.path.basename(path)
        os.link(path, os.path.join(folder, name))
        argv = case.argv(program.path, name, os.path.join(folder, cases.SINGLE_FILE),
                         program.extra)
        return lambda: self._count(argv, folder, records)

    @staticmethod
    def _count(argv, folder, records):
        try:
            return count(argv, folder) / records
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def header(programs, with_shape):
    line = f"{'case':40}"
    for program in programs:
        line += f" {program.label[:12]:>12}" + (f" {'x 1 date':>8}" if with_shape else "")
    if len(programs) > 1:
        line += f" {'change':>8}"
    return line + "\n" + "-" * len(line)


def row(case, counts, one_date):
    """The counts of the programs, each over the one-date shape's when `one_date` is given
    (an empty one when that shape was not counted), and the change from the baseline."""
    line = f"{case.name[:40]:40}"
    for k, count in enumerate(counts):
        line += f" {count:12.0f}"
        if one_date is not None:
            line += f" {count / one_date[k]:8.3f}" if one_date else f" {'-':>8}"
    if len(counts) > 1:
        line += f" {100 * (counts[0] / counts[1] - 1):+7.1f}%"
    return line


def report(programs, mksample, modes, shapes, mib, jobs):
    """Prints the instructions per record of the cases, a table for each group."""
    if shutil.which("valgrind") is None:
        print("\ninstructions per record: valgrind is not installed (scripts/install-deps)")
        return
    work = tempfile.mkdtemp(prefix="varnex-instructions-",
                            dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    try:
        counter = Counter(mksample, mib, work)
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            # Every input first, then every count at once: the pool works ahead of the tables.
            for case in modes + shapes:
                counter.input(case.input)
            pending = [(case, [pool.submit(counter.per_record(case, p)) for p in programs])
                       for case in modes + shapes]
            title = {"modes": "every mode on one date", "shapes": "the shapes"}
            group = None
            one_date = {}
            for case, futures in pending:
                if case.group != group:
                    group = case.group
                    print(f"\ninstructions per record (callgrind), {title[group]}, "
                          f"{mib:g} MiB inputs")
                    print(header(programs, group == "shapes"), flush=True)
                try:
                    counts = [f.result() for f in futures]
                except RuntimeError as e:
                    print(f"{case.name[:40]:40} FAILED: {e}", flush=True)
                    continue
                if group == "shapes" and case.shape == "one date":
                    one_date[case.mode] = counts
                print(row(case, counts, one_date.get(case.mode, [])
                          if group == "shapes" else None), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    builds.add_arguments(parser)
    parser.add_argument("--mib", type=float, default=16,
                        help="size of every input (default 16)")
    parser.add_argument("--cases", metavar="REGEX",
                        help="only the cases whose \"group: name\" matches")
    parser.add_argument("--shape-modes", default=",".join(cases.SHAPE_MODES),
                        help="the modes run on every shape")
    parser.add_argument("-j", "--jobs", type=builds.positive, default=6,
                        help="callgrind runs at a time (default 6)")
    args = parser.parse_args()
    programs = builds.programs(args)
    print(cases.cpu_line())
    for program in programs:
        print(builds.describe(program, program is programs[0]))
    modes = cases.selected(cases.mode_cases(), args.cases)
    shapes = cases.selected(
        cases.shape_cases([m.strip() for m in args.shape_modes.split(",") if m.strip()]),
        args.cases)
    report(programs, builds.tool(args.build, "mksample"), modes, shapes, args.mib, args.jobs)


if __name__ == "__main__":
    sys.exit(main())
