#!/usr/bin/env python3
"""Instructions per record of every mode of bench/run.py, counted by callgrind.

callgrind counts the instructions a run executes, not its seconds: the count repeats for the
same binary and input whatever else the machine does. Each mode runs once per binary on a fixed
16 MiB detail file and a 4 MiB TAXIL file made by mksample; the table gives the instructions of
the whole process divided by the records of its input, side by side for every binary given, and
the change from the first.

    bench/instructions.py [--build DIR] [--compare OTHER_VARNEX_CLI ...] [--detail-mib 16]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import run  # noqa: E402  (the modes of the benchmark)


def instructions(argv, work):
    out = os.path.join(work, "callgrind.out")
    result = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + argv,
                            cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    os.remove(out)
    found = re.search(r"Collected : (\d+)", result.stderr)
    if not found:
        sys.exit(f"no count from callgrind for {argv}:\n{result.stderr}")
    return int(found.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                        "default"))
    parser.add_argument("--compare", nargs="*", default=[],
                        help="other varnex-cli binaries, measured after the build's")
    parser.add_argument("--detail-mib", type=float, default=16)
    parser.add_argument("--taxil-mib", type=float, default=4)
    args = parser.parse_args()

    cli = os.path.abspath(os.path.join(args.build, "varnex-cli"))
    mksample = os.path.abspath(os.path.join(args.build, "mksample"))
    binaries = [cli] + [os.path.abspath(path) for path in args.compare]
    work = tempfile.mkdtemp(prefix="varnex-instructions-")
    try:
        detail = os.path.join(work, "detail.dat")
        taxil = os.path.join(work, "taxil.dat")
        subprocess.check_call([mksample, "detail", detail, "--mib", str(args.detail_mib),
                               "--days", "3"])
        subprocess.check_call([mksample, "taxil", taxil, "--mib", str(args.taxil_mib)])
        detail_records = run.records_of(detail, 42, 48)
        taxil_records = run.records_of(taxil, 32, 63)
        print(f"instructions per record; detail {detail_records} records, TAXIL {taxil_records}")
        header = f"{'run':45}" + "".join(f" {os.path.basename(os.path.dirname(b))[:12]:>12}"
                                          for b in binaries)
        if len(binaries) > 1:
            header += f" {'change':>8}"
        print(header)
        print("-" * len(header))
        for name, argv, _, records in run.measured_cases(cli, work, detail, detail_records, taxil,
                                                         taxil_records):
            counts = []
            for binary in binaries:
                run.clear_outputs(work)
                counts.append(instructions([binary] + argv[1:], work) / records)
            line = f"{name:45}" + "".join(f" {count:12.0f}" for count in counts)
            if len(counts) > 1:
                line += f" {100 * (counts[0] / counts[1] - 1):+7.1f}%"
            print(line, flush=True)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
