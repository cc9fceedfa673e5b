#!/usr/bin/env python3
"""Throughput benchmark of varnex-cli.

Makes a detail-billing file and a TAXIL file with mksample, then measures, as the median of
several runs, the whole-process time and peak memory of every extraction mode (fixed width,
delimited, CSV and JSON Lines, the start-up fields and all 18), of the TAXIL report with all
columns (the text form, CSV and JSON Lines), and of the floor: reading the input with dd and
copying a file as large as the output with cp. Prints input MiB/s, records/s and the ratio of
each run to the floor (its time over the time of reading the input plus writing a file of the
output's size).

    bench/run.py [--build DIR] [--detail-mib 256] [--taxil-mib 64] [--runs 3] [--large-mib 1024]
                 [--dates-mib 96] [--jobs-inputs 16] [--jobs-mib 32] [--durable] [--no-window]

The Datewise mode is also measured on calls whose date changes on every record (two dates
alternating) against calls of one date, through varnex-cli and the window: the ratio of the two
times is what the date files kept open save (--dates-mib 0 leaves this out).

It then converts a batch of --jobs-inputs inputs of --jobs-mib MiB each (in folders of their own,
so that their output folders differ) one at a time and with --jobs 0, and prints both times, the
speed-up, the peak memory per job and the ratio to the batch's floor (dd of every input plus cp
of every output, until the copies lie on the disk).

With --durable every time runs until the output lies on the disk (a sync after each command,
the floor's cp included): the floor is then the disk's, as for files larger than the memory.

When the window is built (gui_extract in the build folder), it also drives the same extractions
through the main window on Qt's offscreen platform and prints the window's time beside
varnex-cli's and their ratio (--no-window leaves this out).
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ALL_FIELDS = ",".join(str(i) for i in range(1, 19))
ALL_COLUMNS = ("HEAD_FN,HEAD_ENTY,DATE,TIME,CIRCUIT_ID,COUNTER_1,COUNTER_2,COUNTER_3,"
               "COUNTER_4,EXTRA_INFO")


# With --durable, every measured time includes putting what the command wrote on the disk.
DURABLE = False


def run_measured(argv, cwd=None, env=None):
    """Runs a command; returns (seconds, peak resident MiB, exit status). The files written
    before are first put on the disk, so that their write-back does not fall into this run."""
    os.sync()
    start = time.perf_counter()
    process = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(process.pid, 0)
    if DURABLE:
        os.sync()
    seconds = time.perf_counter() - start
    return seconds, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def tree_size(path):
    if os.path.isfile(path):
        return os.path.getsize(path)
    total = 0
    for folder, _, files in os.walk(path):
        for name in files:
            total += os.path.getsize(os.path.join(folder, name))
    return total


def clear_outputs(work):
    for name in os.listdir(work):
        path = os.path.join(work, name)
        if name.endswith("_FDTIL"):
            shutil.rmtree(path)
        elif name.startswith("out") and os.path.isfile(path):
            os.remove(path)


def write_blob(path, size):
    """A file of `size` bytes to copy for a floor; its path."""
    with open(path, "wb") as out:
        chunk = b"x" * (1 << 20)
        left = size
        while left > 0:
            out.write(chunk[:min(left, len(chunk))])
            left -= len(chunk)
    return path


def floor_seconds(input_path, output_bytes, work, runs):
    """The median time of reading the input plus writing a file of the output's size."""
    blob = write_blob(os.path.join(work, "floor.src"), output_bytes)
    reads, copies = [], []
    for _ in range(runs):
        reads.append(run_measured(["dd", "if=" + input_path, "bs=1M", "of=/dev/null"])[0])
        target = os.path.join(work, "floor.dst")
        copies.append(run_measured(["cp", blob, target])[0])
        os.remove(target)
    os.remove(blob)
    return statistics.median(reads) + statistics.median(copies)


def measured_cases(cli, work, detail, detail_records, taxil, taxil_records):
    """Every mode measured: (name, argv, input path, records of the input)."""
    cases = []
    for mode, mode_args in (("single", ["--single", os.path.join(work, "out.txt")]),
                            ("records", ["--records", "1000000"]),
                            ("datewise", [])):
        for form, form_args in (("fixed", []), ("delimited", ["--delimited"]),
                                ("csv", ["--format", "csv"]), ("jsonl", ["--format", "jsonl"])):
            for fields_name, fields in (("start-up fields", None), ("all 18 fields", ALL_FIELDS)):
                argv = [cli, "extract", detail] + mode_args + form_args
                if fields:
                    argv += ["--fields", fields]
                cases.append((f"extract {mode} {form}, {fields_name}", argv, detail, detail_records))
    for form, form_args in (("", []), (" csv", ["--format", "csv"]),
                            (" jsonl", ["--format", "jsonl"])):
        cases.append((f"taxil{form}, all columns",
                      [cli, "taxil", taxil, os.path.join(work, "out-report.txt"), "--columns",
                       ALL_COLUMNS] + form_args, taxil, taxil_records))
    return cases


def records_of(path, record_size, per_block):
    return (os.path.getsize(path) - 928) // 2052 * per_block


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                        "default"))
    parser.add_argument("--detail-mib", type=float, default=256)
    parser.add_argument("--taxil-mib", type=float, default=64)
    parser.add_argument("--large-mib", type=float, default=0,
                        help="also compare peak memory on a detail file of this size")
    parser.add_argument("--dates-mib", type=float, default=96,
                        help="size of the files of two alternating dates and of one date")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work", default=None, help="folder for the files (default: a temporary one)")
    parser.add_argument("--durable", action="store_true",
                        help="time every run and the floor up to their output lying on the disk "
                             "(a sync after each), so that the disk, not the page cache, is the floor")
    parser.add_argument("--jobs-inputs", type=int, default=16,
                        help="the batch of --jobs: this many inputs (0 leaves it out)")
    parser.add_argument("--jobs-mib", type=float, default=32, help="the size of each input of it")
    parser.add_argument("--no-window", action="store_true",
                        help="leave out the extractions driven through the window")
    args = parser.parse_args()
    global DURABLE
    DURABLE = args.durable

    cli = os.path.abspath(os.path.join(args.build, "varnex-cli"))
    mksample = os.path.abspath(os.path.join(args.build, "mksample"))
    work = args.work or tempfile.mkdtemp(prefix="varnex-bench-")
    os.makedirs(work, exist_ok=True)
    detail = os.path.join(work, "detail.dat")
    taxil = os.path.join(work, "taxil.dat")
    subprocess.check_call([mksample, "detail", detail, "--mib", str(args.detail_mib), "--days", "3"])
    subprocess.check_call([mksample, "taxil", taxil, "--mib", str(args.taxil_mib)])
    detail_records = records_of(detail, 42, 48)
    taxil_records = records_of(taxil, 32, 63)

    cases = measured_cases(cli, work, detail, detail_records, taxil, taxil_records)

    print(f"detail file {os.path.getsize(detail) / 1048576:.0f} MiB ({detail_records} records), "
          f"TAXIL file {os.path.getsize(taxil) / 1048576:.0f} MiB ({taxil_records} records), "
          f"median of {args.runs} runs\n")
    header = f"{'run':45} {'seconds':>8} {'MiB/s':>8} {'records/s':>12} {'peak MiB':>9} {'floor s':>8} {'ratio':>6}"
    print(header)
    print("-" * len(header))
    for name, argv, input_path, records in cases:
        times, peaks = [], []
        output_bytes = 0
        for _ in range(args.runs):
            clear_outputs(work)
            seconds, peak, code = run_measured(argv, cwd=work)
            if code != 0:
                print(f"{name}: exit status {code}", file=sys.stderr)
            times.append(seconds)
            peaks.append(peak)
            output_bytes = sum(tree_size(os.path.join(work, n)) for n in os.listdir(work)
                               if n.startswith("out") or n.endswith("_FDTIL"))
        clear_outputs(work)
        floor = floor_seconds(input_path, output_bytes, work, args.runs)
        median = statistics.median(times)
        mib = os.path.getsize(input_path) / 1048576
        print(f"{name:45} {median:8.2f} {mib / median:8.0f} {records / median:12.0f} "
              f"{max(peaks):9.1f} {floor:8.2f} {median / floor:6.2f}")

    if args.large_mib > 0:
        large = os.path.join(work, "large.dat")
        subprocess.check_call([mksample, "detail", large, "--mib", str(args.large_mib)])
        for label, path in (("detail", detail), ("large", large)):
            _, peak, _ = run_measured([cli, "extract", path, "--single",
                                       os.path.join(work, "out.txt")], cwd=work)
            print(f"peak memory, single fixed extraction of {os.path.getsize(path) / 1048576:.0f} MiB: "
                  f"{peak:.1f} MiB")
            clear_outputs(work)
        os.remove(large)

    if args.jobs_inputs > 0:
        compare_jobs(cli, mksample, work, args.runs, args.jobs_inputs, args.jobs_mib)

    gui = os.path.abspath(os.path.join(args.build, "gui_extract"))
    window = not args.no_window and os.path.exists(gui)
    if args.dates_mib > 0:
        compare_date_changes(cli, gui if window else None, mksample, work, args.dates_mib,
                             args.runs)
    if window:
        compare_window(cli, gui, detail, work, args.runs)

    if args.work is None:
        shutil.rmtree(work)


def median_run(argv, work, runs, env=None):
    """The median seconds and the largest peak MiB of `runs` runs, each on a clean folder."""
    times, peaks = [], []
    for _ in range(runs):
        clear_outputs(work)
        seconds, peak, code = run_measured(argv, cwd=work, env=env)
        if code != 0:
            print(f"{' '.join(argv)}: exit status {code}", file=sys.stderr)
        times.append(seconds)
        peaks.append(peak)
    clear_outputs(work)
    return statistics.median(times), max(peaks)


def compare_date_changes(cli, gui, mksample, work, mib, runs):
    """Datewise fixed width on two dates alternating on every record against one date."""
    inputs = []
    for name, days_args in (("one date", ["--days", "1"]),
                            ("two dates alternating", ["--days", "2", "--cycle"])):
        path = os.path.join(work, f"dates-{len(inputs)}.dat")
        subprocess.check_call([mksample, "detail", path, "--mib", str(mib)] + days_args)
        inputs.append((name, path))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    print(f"\nDatewise, fixed width, start-up fields: {mib:.0f} MiB of one date against two dates "
          "alternating on every record")
    header = f"{'extract':45} {'seconds':>8} {'peak MiB':>9} {'ratio':>6}"
    print(header)
    print("-" * len(header))
    for kind, program, run_env in (("varnex-cli", [cli, "extract"], None),
                                   ("window", [gui] if gui else None, env)):
        if program is None:
            continue
        one = None
        for name, path in inputs:
            seconds, peak = median_run(program + [path], work, runs, run_env)
            one = one or seconds
            print(f"{kind + ', ' + name:45} {seconds:8.2f} {peak:9.1f} {seconds / one:6.2f}")
    for _, path in inputs:
        os.remove(path)


def compare_window(cli, gui, detail, work, runs):
    """The same extractions through varnex-cli and through the window (offscreen), side by side."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    single = os.path.join(work, "out.txt")
    cases = (("single fixed, start-up fields", ["--single", single], ["--single", single]),
             ("single delimited, all 18 fields",
              ["--single", single, "--delimited", "--fields", ALL_FIELDS],
              ["--single", single, "--delimited", "--all-fields"]),
             ("datewise fixed, start-up fields", [], []))
    print("\nthe window (gui_extract, offscreen) against varnex-cli, the same extraction")
    header = f"{'extract':45} {'cli s':>8} {'window s':>9} {'cli MiB':>8} {'window MiB':>11} {'ratio':>6}"
    print(header)
    print("-" * len(header))
    for name, cli_args, gui_args in cases:
        cli_s, cli_peak = median_run([cli, "extract", detail] + cli_args, work, runs)
        gui_s, gui_peak = median_run([gui, detail] + gui_args, work, runs, env)
        print(f"{name:45} {cli_s:8.2f} {gui_s:9.2f} {cli_peak:8.1f} {gui_peak:11.1f} "
              f"{gui_s / cli_s:6.2f}")




def compare_jobs(cli, mksample, work, runs, inputs, mib):
    """A batch of `inputs` inputs converted one at a time and several at once."""
    source = os.path.join(work, "jobs-source.dat")
    subprocess.check_call([mksample, "detail", source, "--mib", str(mib), "--days", "3"])
    batch = os.path.join(work, "jobs")
    paths = []
    for k in range(inputs):
        folder = os.path.join(batch, f"in{k:02d}")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "file0001.dat")
        shutil.copyfile(source, path)
        paths.append(path)
    os.remove(source)

    def clear():
        for k in range(inputs):
            folder = os.path.join(batch, f"in{k:02d}")
            for name in os.listdir(folder):
                if name.endswith("_FDTIL"):
                    shutil.rmtree(os.path.join(folder, name))

    cores = os.cpu_count() or 1
    print(f"\na batch of {inputs} inputs of {mib:.0f} MiB (datewise fixed width), median of {runs} runs, "
          f"{cores} cores")
    header = f"{'jobs':12} {'seconds':>8} {'speed-up':>9} {'peak MiB':>9} {'MiB/job':>8} {'floor s':>8} {'ratio':>6}"
    print(header)
    print("-" * len(header))
    one = None
    floor = None
    for jobs in ("1", "0"):
        times, peaks = [], []
        output_bytes = 0
        for _ in range(runs):
            clear()
            seconds, peak, code = run_measured([cli, "extract", "--jobs", jobs] + paths, cwd=work)
            if code != 0:
                print(f"--jobs {jobs}: exit status {code}", file=sys.stderr)
            times.append(seconds)
            peaks.append(peak)
            output_bytes = sum(tree_size(os.path.join(os.path.dirname(p), "3-5-05_FDTIL"))
                               for p in paths)
        if floor is None:
            floor = batch_floor_seconds(paths, output_bytes // inputs, work, runs)
        median = statistics.median(times)
        one = one or median
        running = min(inputs, cores) if jobs == "0" else 1
        print(f"{'--jobs ' + jobs:12} {median:8.2f} {one / median:9.2f} {max(peaks):9.1f} "
              f"{max(peaks) / running:8.1f} {floor:8.2f} {median / floor:6.2f}")
    print(f"target: a speed-up of at least {0.6 * min(cores, 8):.1f} (0.6 x min(cores, 8)), "
          f"within 1.5 x the floor")
    clear()
    shutil.rmtree(batch)


def batch_floor_seconds(paths, output_bytes_each, work, runs):
    """The median time of reading every input with dd and copying a file of each input's output
    size with cp, one after another, until the copies lie on the disk: varnex-cli puts its files
    on the disk before it reports them written, so its floor does too."""
    blob = write_blob(os.path.join(work, "floor.src"), output_bytes_each)
    totals = []
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    for _ in range(runs):
        targets = [os.path.join(work, f"floor{k}.dst") for k in range(len(paths))]
        os.sync()
        start = time.perf_counter()
        for path, target in zip(paths, targets):
            subprocess.run(["dd", "if=" + path, "bs=1M", "of=/dev/null"], check=True, **quiet)
            subprocess.run(["cp", blob, target], check=True, **quiet)
        subprocess.run(["sync"], check=True)
        totals.append(time.perf_counter() - start)
        for target in targets:
            os.remove(target)
    os.remove(blob)
    return statistics.median(totals)

if __name__ == "__main__":
    main()
