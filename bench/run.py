#!/usr/bin/env python3
"""Throughput benchmark of varnex-cli against a tight floor, in page cache and on disk.

    bench/run.py [--baseline-rev REV | --baseline PATH] [--args ARGS] [--baseline-args ARGS]
                 [--detail-mib 32] [--shape-mib 16] [--taxil-mib 16] [--instructions-mib 16]
                 [--runs 5] [--places tmpfs,disk] [--cores N] [--cases REGEX]
                 [--sections modes,taxil,shapes,batch,window,instructions] [--shape-modes LIST]

Every case (bench/cases.py: every mode on a file of one date, and the Datewise and single
fixed-width extraction on every input shape) runs in a folder of a memory file system (tmpfs:
the page cache, where the program's own work shows) and in one on the disk (where its fsyncs
wait for the disk). Each case first runs once untimed under strace, which tells the files the run
leaves and the flushes it makes; from them bench_floor gets its plan (bench/floor_plan.py): read
the input, write the same files with the same bytes from memory, with the same opens, locks,
renames and fsyncs. Then the program, the floor and the baseline (when one is given) run in turn,
--runs times, each started by bench_launch, which measures its time and its own peak memory;
before every run on the disk the files of the run before are removed and everything is synced.

Each table row gives the minimum, median and maximum seconds of the program and of the floor,
their median ratio, the program's peak memory (the most of its runs), records per second, the
files written and the fsyncs and syncfs calls the run made; with a baseline its seconds, ratio
and peak follow, then the build's median time over the baseline's. The shapes give each time
over the time of the one-date shape in the same mode too.

Then a batch of --jobs-inputs inputs is converted with --jobs 1 and --jobs 0 beside the floor
of them all one after another; when the window is built, three extractions run through it
(bench/gui_extract) beside varnex-cli, whole processes, and once more with each program's
time on a tiny input (its start-up: Qt and the shown window for the window) taken off; and bench/instructions.py counts the instructions per
record of every case with callgrind. --sections picks among these. Sizes are small by default, so that the whole run takes a few minutes; the
targets of the speed issues are read at --detail-mib 256 and 1024. Nothing here is a test:
timings are printed, never checked.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

import builds
import cases
import floor_plan
import instructions


class CaseFailed(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# Where the runs take place.

def file_system(path):
    return subprocess.run(["stat", "-f", "-c", "%T", path], stdout=subprocess.PIPE, text=True,
                          check=True).stdout.strip()


class Place:
    """A folder on one kind of file system: the inputs made there and a folder to run in."""

    def __init__(self, name, parent, durable):
        self.name = name
        self.root = tempfile.mkdtemp(prefix="varnex-bench-", dir=parent)
        self.fs = file_system(self.root)
        self.durable = durable  # files written before a run are synced before it starts
        self.inputs = {}  # (Input, MiB): (path, records)

    def input(self, input_, mib, mksample):
        key = (input_, mib)
        if key not in self.inputs:
            path = os.path.join(self.root, "inputs",
                                f"{input_.name.replace(' ', '-')}-{mib:g}.dat")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            self.inputs[key] = (path, input_.make(mksample, path, mib))
        return self.inputs[key]

    def run_folder(self, input_path):
        """A fresh folder to run in, holding a link to the input; (its path, the input's name)."""
        run = os.path.join(self.root, "run")
        shutil.rmtree(run, ignore_errors=True)
        os.makedirs(run)
        name = os.path.basename(input_path)
        os.link(input_path, os.path.join(run, name))
        return run, name

    def drop_inputs(self):
        for path, _ in self.inputs.values():
            os.remove(path)
        self.inputs.clear()

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def places(args):
    chosen = []
    for word in args.places.split(","):
        if word == "tmpfs":
            place = Place("page cache", args.tmpfs, durable=False)
            if place.fs != "tmpfs":
                print(f"note: {args.tmpfs} is {place.fs}, not tmpfs", file=sys.stderr)
        elif word == "disk":
            place = Place("disk", args.disk, durable=True)
            if place.fs in ("tmpfs", "ramfs"):
                print(f"note: {args.disk} is {place.fs}, not a disk", file=sys.stderr)
        else:
            raise SystemExit(f"--places: no place {word!r} (tmpfs, disk)")
        chosen.append(place)
    return chosen


def clear(folder, keep):
    for name in os.listdir(folder):
        if name in keep:
            continue
        path = os.path.join(folder, name)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)


# ---------------------------------------------------------------------------------------------
# One run and one case.

class Launcher:
    def __init__(self, build):
        self.path = builds.tool(build, "bench_launch")

    def run(self, argv, cwd):
        """(seconds, peak KiB, exit status, standard error) of one run of argv."""
        done = subprocess.run([self.path] + argv, cwd=cwd, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, errors="replace")
        if done.returncode != 0 or not done.stdout.strip():
            raise CaseFailed(f"bench_launch: {done.stderr.strip()}")
        seconds, kib, status = done.stdout.split()
        return float(seconds), int(kib), int(status), done.stderr


def expect_status(status, stderr, argv):
    """A run counts when it ran to its end: exit status 0, or 3 (it warned after its end)."""
    if status not in (0, 3):
        tail = stderr.strip().splitlines()[-3:]
        raise CaseFailed(f"exit status {status} of {' '.join(argv[:3])} ...: "
                         + " / ".join(tail))


class Series:
    """The runs of one program in one case."""

    def __init__(self):
        self.seconds = []
        self.kib = []

    def add(self, seconds, kib):
        self.seconds.append(seconds)
        self.kib.append(kib)

    def median(self):
        return statistics.median(self.seconds)

    def peak_mib(self):
        return max(self.kib) / 1024


class Bench:
    def __init__(self, args, programs):
        self.args = args
        self.programs = programs
        self.mksample = builds.tool(args.build, "mksample")
        self.floor = builds.tool(args.build, "bench_floor")
        self.launcher = Launcher(args.build)
        self.traced = floor_plan.strace_works()

    def warm_up(self, program_argv, run, keep):
        """Runs once untimed (traced when strace works); returns the trace or None."""
        clear(run, keep)
        log = os.path.join(os.path.dirname(run), "trace.log")
        argv = floor_plan.traced(program_argv, log) if self.traced else program_argv
        done = subprocess.run(argv, cwd=run, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, errors="replace")
        expect_status(done.returncode, done.stderr, program_argv)
        if not self.traced:
            return None
        flushes = floor_plan.read_trace(log)
        os.remove(log)
        return flushes

    def timed(self, argv, run, keep, place):
        clear(run, keep)
        if place.durable:
            os.sync()
        seconds, kib, status, stderr = self.launcher.run(argv, run)
        expect_status(status, stderr, argv)
        return seconds, kib

    def measure(self, case, place, mib):
        """{label: Series} of each program and the floor, and the plan."""
        input_path, records = place.input(case.input, mib, self.mksample)
        run, name = place.run_folder(input_path)
        keep = {name}
        out = os.path.join(run, cases.SINGLE_FILE)
        argvs = [case.argv(p.path, name, out, p.extra) for p in self.programs]

        flushes = self.warm_up(argvs[0], run, keep)
        plan = floor_plan.plan_of(run, keep, flushes)
        expected = floor_plan.sizes(run, keep, {plan.manifest})
        plan_path = os.path.join(place.root, "floor.plan")
        with open(plan_path, "w") as text:
            text.write(plan.text)
        notes = []
        for program, argv in zip(self.programs[1:], argvs[1:]):
            self.warm_up(argv, run, keep)
            if floor_plan.sizes(run, keep, {plan.manifest}) != expected:
                notes.append(f"{program.label} writes other files or sizes")

        floor_argv = [self.floor, name, plan_path]
        series = {p.label: Series() for p in self.programs}
        series["floor"] = Series()
        order = [(self.programs[0].label, argvs[0]), ("floor", floor_argv)] + \
                [(p.label, a) for p, a in zip(self.programs[1:], argvs[1:])]
        for _ in range(self.args.runs):
            for label, argv in order:
                series[label].add(*self.timed(argv, run, keep, place))
                if label != "floor" and floor_plan.sizes(run, keep, {plan.manifest}) != expected:
                    raise CaseFailed(f"{label} wrote other files or sizes than its first run")
        clear(run, keep)
        os.remove(plan_path)
        return series, plan, records, notes


# ---------------------------------------------------------------------------------------------
# The tables.

def spread(series):
    s = series.seconds
    return f"{min(s):7.3f} {statistics.median(s):7.3f} {max(s):7.3f}"


SPREAD = f"{'min':>7} {'med':>7} {'max':>7}"


def header(programs, with_shape):
    """The two lines over a table: what each column is, then the names under the groups."""
    first = f"{'':40} {programs[0].label + ' seconds':<23}   {'floor seconds':<23} {'ratio':>6}" \
            f" {'peak':>6} {'Mrec/s':>7} {'files':>6} {'fsyncs':>7} {'syncfs':>6}"
    second = f"{'case':40} {SPREAD}   {SPREAD} {'med':>6} {'MiB':>6}" + " " * 30
    if with_shape:
        first += f" {'x 1 date':>8}"
        second += " " * 9
    for program in programs[1:]:
        first += f" | {program.label + ' seconds':<23} {'ratio':>6} {'peak':>6}"
        second += f" | {SPREAD} {'med':>6} {'MiB':>6}"
        if with_shape:
            first += f" {'x 1 date':>8}"
        first += f" {'new/old':>7}"
    return first + "\n" + second.rstrip() + "\n" + "-" * len(first)


def times_one_date(series, one_date, label):
    """The median over the one-date shape's in the same mode ("-" when that was not run)."""
    return f" {series.median() / one_date[label]:8.2f}" if label in one_date else f" {'-':>8}"


def row(case, programs, series, plan, records, one_date):
    floor = series["floor"].median()
    main = series[programs[0].label]
    line = (f"{case.name[:40]:40} {spread(main)}   {spread(series['floor'])} "
            f"{main.median() / floor:6.2f} {main.peak_mib():6.1f} "
            f"{records / main.median() / 1e6:7.2f} {plan.files:6d} {plan.fsyncs:7d} "
            f"{plan.syncfs:6d}")
    if one_date is not None:
        line += times_one_date(main, one_date, programs[0].label)
    for program in programs[1:]:
        other = series[program.label]
        line += f" | {spread(other)} {other.median() / floor:6.2f} {other.peak_mib():6.1f}"
        if one_date is not None:
            line += times_one_date(other, one_date, program.label)
        line += f" {main.median() / other.median():7.2f}"
    return line


def time_group(bench, title, group, place, mib):
    if not group:
        return
    with_shape = group[0].group == "shapes"
    print(f"\n{title}, {place.name} ({place.fs}, {place.root}), {mib:g} MiB inputs, "
          f"{bench.args.runs} runs of each in turn", flush=True)
    print(header(bench.programs, with_shape), flush=True)
    one_date = {}
    for case in group:
        try:
            series, plan, records, notes = bench.measure(case, place, mib)
        except (CaseFailed, ValueError, subprocess.CalledProcessError) as e:
            print(f"{case.name[:40]:40} FAILED: {e}", flush=True)
            continue
        if with_shape and case.shape == "one date":
            one_date[case.mode] = {label: s.median() for label, s in series.items()}
        base = one_date.get(case.mode, {}) if with_shape else None
        print(row(case, bench.programs, series, plan, records, base), flush=True)
        for note in notes:
            print(f"{'':40} note: {note}", flush=True)


# ---------------------------------------------------------------------------------------------
# A batch of inputs (--jobs) and the window.

def time_batch(bench, place, count, mib):
    """A batch of `count` inputs, each in a folder of its own, with --jobs 1 and --jobs 0 by
    each program, beside the floor of them all one after another."""
    source, _ = place.input(cases.ONE_DATE, mib, bench.mksample)
    batch = os.path.join(place.root, "batch")
    shutil.rmtree(batch, ignore_errors=True)
    folders = [os.path.join(batch, f"in{k:02d}") for k in range(count)]
    inputs = [os.path.join(folder, "file0001.dat") for folder in folders]
    for folder, path in zip(folders, inputs):
        os.makedirs(folder)
        shutil.copyfile(source, path)
    keep = {"file0001.dat"}
    argvs = {}
    for program in bench.programs:
        for jobs in ("1", "0"):
            argvs[f"{program.label} --jobs {jobs}"] = \
                [program.path, "extract", "--jobs", jobs] + program.extra + inputs
    print(f"\na batch of {count} inputs of {mib:g} MiB (Datewise fixed width), {place.name}, "
          f"{bench.args.runs} runs of each in turn; the floor converts one after another")
    print(f"{'':28} {'seconds':<23} {'peak':>6} {'speed-up':>9} {'x floor':>8}")
    print(f"{'':28} {SPREAD} {'MiB':>6}")
    try:
        for folder in folders:
            clear(folder, keep)
        log = os.path.join(place.root, "trace.log")
        first = next(iter(argvs.values()))
        traced = floor_plan.traced(first, log) if bench.traced else first
        done = subprocess.run(traced, cwd=batch, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, errors="replace")
        expect_status(done.returncode, done.stderr, first)
        flushes = floor_plan.read_trace(log) if bench.traced else None
        argvs["floor"] = [bench.floor]
        for k, folder in enumerate(folders):
            plan_path = os.path.join(place.root, f"floor{k}.plan")
            with open(plan_path, "w") as text:
                text.write(floor_plan.plan_of(folder, keep, flushes).text)
            argvs["floor"] += [inputs[k], plan_path]
        runs = {label: Series() for label in argvs}
        for _ in range(bench.args.runs):
            for label, argv in argvs.items():
                for folder in folders:
                    clear(folder, keep)
                if place.durable:
                    os.sync()
                seconds, kib, status, stderr = bench.launcher.run(argv, batch)
                expect_status(status, stderr, argv)
                runs[label].add(seconds, kib)
        floor = runs["floor"].median()
        for label, series in runs.items():
            one = runs.get(label.replace("--jobs 0", "--jobs 1")) if "--jobs" in label else None
            speed_up = f"{one.median() / series.median():9.2f}" if one else f"{'-':>9}"
            print(f"{label[:28]:28} {spread(series)} {series.peak_mib():6.1f} {speed_up} "
                  f"{series.median() / floor:8.2f}")
    except CaseFailed as e:
        print(f"batch FAILED: {e}")
    shutil.rmtree(batch, ignore_errors=True)


WINDOW_CASES = [
    ("single fixed, start-up fields", ["--single", "{out}"], ["--single", "{out}"]),
    ("single delimited, all 18 fields", ["--single", "{out}", "--delimited", "--fields",
                                         cases.ALL_FIELDS],
     ["--single", "{out}", "--delimited", "--all-fields"]),
    ("Datewise fixed, start-up fields", [], []),
]


# The input whose run through each program stands for that program's start-up and end: loading,
# the window made and shown, the run's opens and flushes; a few blocks of conversion.
START_UP_MIB = 1 / 16


def time_window(bench, place, mib):
    """The same extractions through varnex-cli and through the window (gui_extract, offscreen).

    Both are timed as whole processes; the window's process also starts Qt and shows the window,
    tens of milliseconds that do not grow with the input. So each case also runs on a tiny input,
    and the last column is the ratio of the two times with each program's tiny run taken off.
    """
    gui = os.path.join(bench.args.build, "gui_extract")
    if not os.access(gui, os.X_OK):
        print(f"\nthe window: no gui_extract in {bench.args.build}")
        return
    run, name = place.run_folder(place.input(cases.ONE_DATE, mib, bench.mksample)[0])
    tiny_path = place.input(cases.ONE_DATE, START_UP_MIB, bench.mksample)[0]
    tiny = "start-up-" + os.path.basename(tiny_path)
    os.link(tiny_path, os.path.join(run, tiny))
    out = os.path.join(run, cases.SINGLE_FILE)
    program = bench.programs[0]
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    print(f"\nthe window (gui_extract, {os.environ['QT_QPA_PLATFORM']}) beside varnex-cli, "
          f"{mib:g} MiB, {place.name}, {bench.args.runs} runs of each in turn; start-up: the "
          f"median of each on {START_UP_MIB:g} MiB, taken off its time in the last column")
    print(f"{'case':40} {'varnex-cli min/med/max':>23} {'window min/med/max':>23} "
          f"{'cli MiB':>8} {'win MiB':>8} {'window/cli':>10} {'start-up cli/win':>17} "
          f"{'less start-up':>13}")
    for title, cli_args, gui_args in WINDOW_CASES:
        fill = lambda words: [out if w == "{out}" else w for w in words]
        argvs = {}
        for input_name, size in ((name, "full"), (tiny, "tiny")):
            argvs[("cli", size)] = [program.path, "extract", input_name] + program.extra \
                + fill(cli_args)
            argvs[("window", size)] = [os.path.abspath(gui), input_name] + fill(gui_args)
        runs = {label: Series() for label in argvs}
        try:
            for _ in range(bench.args.runs):
                for label, argv in argvs.items():
                    runs[label].add(*bench.timed(argv, run, {name, tiny}, place))
        except CaseFailed as e:
            print(f"{title:40} FAILED: {e}")
            continue
        cli, window = runs[("cli", "full")], runs[("window", "full")]
        cli_start, window_start = runs[("cli", "tiny")].median(), runs[("window", "tiny")].median()
        less = (window.median() - window_start) / max(cli.median() - cli_start, 1e-9)
        print(f"{title:40} {spread(cli):>23} {spread(window):>23} "
              f"{cli.peak_mib():8.1f} {window.peak_mib():8.1f} "
              f"{window.median() / cli.median():10.2f} "
              f"{f'{cli_start:.3f} {window_start:.3f}':>17} {less:13.2f}")
    shutil.rmtree(run, ignore_errors=True)


# ---------------------------------------------------------------------------------------------

def parse_arguments():
    parser = argparse.ArgumentParser(
        description="Times varnex-cli against a tight floor, in page cache and on disk.")
    builds.add_arguments(parser)
    parser.add_argument("--detail-mib", type=float, default=32,
                        help="size of the one-date file every mode runs on (default 32)")
    parser.add_argument("--shape-mib", type=float, default=16,
                        help="size of each input shape (default 16)")
    parser.add_argument("--taxil-mib", type=float, default=16,
                        help="size of the TAXIL file (default 16)")
    parser.add_argument("--runs", type=builds.positive, default=5,
                        help="timed runs of each program and of the floor (default 5)")
    parser.add_argument("--places", default="tmpfs,disk",
                        help="where to run, in order: tmpfs, disk or both (default tmpfs,disk)")
    parser.add_argument("--tmpfs", default="/dev/shm",
                        help="the memory file system to run in (default /dev/shm)")
    parser.add_argument("--disk", default="/var/tmp",
                        help="a folder on the disk to run in (default /var/tmp)")
    parser.add_argument("--cores", type=builds.positive,
                        help="run everything on this many cores (the first it may use)")
    parser.add_argument("--cases", metavar="REGEX",
                        help="only the cases whose \"group: name\" matches, e.g. "
                             "'Datewise: 1[67] dates' or '^modes'")
    parser.add_argument("--shape-modes", default=",".join(cases.SHAPE_MODES),
                        help="the modes run on every shape, from: "
                             + ", ".join(cases.mode_names()))
    parser.add_argument("--sections", default=",".join(SECTIONS),
                        help="what to run, from: " + ", ".join(SECTIONS) + " (default all)")
    parser.add_argument("--instructions-mib", type=float, default=16,
                        help="size of the inputs callgrind runs on (default 16)")
    parser.add_argument("-j", "--jobs", type=builds.positive, default=6,
                        help="callgrind runs at a time (default 6)")
    parser.add_argument("--jobs-inputs", type=builds.positive, default=8,
                        help="inputs of the --jobs batch (default 8)")
    parser.add_argument("--jobs-mib", type=float, default=4,
                        help="size of each input of the batch (default 4)")
    return parser.parse_args()


SECTIONS = ("modes", "taxil", "shapes", "batch", "window", "instructions")


def main():
    args = parse_arguments()
    sections = [word.strip() for word in args.sections.split(",") if word.strip()]
    unknown = [word for word in sections if word not in SECTIONS]
    if unknown:
        raise SystemExit(f"--sections: no section {', '.join(unknown)} ({', '.join(SECTIONS)})")
    if args.cores:
        cases.limit_cores(args.cores)
    programs = builds.programs(args)
    shape_modes = [m.strip() for m in args.shape_modes.split(",") if m.strip()]
    unknown = [m for m in shape_modes if m not in cases.mode_names()]
    if unknown:
        raise SystemExit(f"--shape-modes: no mode {', '.join(unknown)}")
    every = cases.selected(cases.mode_cases(), args.cases)
    detail = [c for c in every if c.command == "extract"] if "modes" in sections else []
    taxil = [c for c in every if c.command == "taxil"] if "taxil" in sections else []
    shapes = cases.selected(cases.shape_cases(shape_modes), args.cases) \
        if "shapes" in sections else []
    bench = Bench(args, programs)

    print(cases.cpu_line())
    for program in programs:
        print(builds.describe(program, program is programs[0]))
    if not bench.traced:
        print("note: strace does not run here; the floor fsyncs every file "
              "(bench/floor_plan.py)")
    chosen = places(args)
    try:
        for place in chosen:
            time_group(bench, "modes", detail, place, args.detail_mib)
            time_group(bench, "TAXIL", taxil, place, args.taxil_mib)
            place.drop_inputs()
            time_group(bench, "shapes", shapes, place, args.shape_mib)
            place.drop_inputs()
            if "batch" in sections:
                time_batch(bench, place, args.jobs_inputs, args.jobs_mib)
                place.drop_inputs()
        if "window" in sections and chosen:
            time_window(bench, chosen[0], args.detail_mib)
            chosen[0].drop_inputs()
    finally:
        for place in chosen:
            place.remove()
    if "instructions" in sections:
        instructions.report(programs, bench.mksample, detail + taxil, shapes,
                            args.instructions_mib, args.jobs)


if __name__ == "__main__":
    main()
