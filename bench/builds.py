"""The builds bench/run.py and bench/instructions.py measure: this checkout's build, and a
baseline beside it, so that one run shows a change's before and after.

The baseline is varnex-cli built at a git revision (--baseline-rev REV, built once into
build/compare/COMMIT, the cache tests/compare/compare.py keeps too) or a ready one (--baseline
DIR or binary). --args and --baseline-args add varnex-cli arguments to every run of each (say
--threads 4 of the build, none of a baseline that has no such option).
"""
import argparse
import os
import shlex
import subprocess
import sys

from cases import Program

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(CHECKOUT, "tests", "compare"))


def add_arguments(parser):
    parser.add_argument("--build", default=os.path.join(CHECKOUT, "build", "default"),
                        help="the build measured: varnex-cli, mksample and the benchmark's "
                             "programs (default build/default)")
    which = parser.add_mutually_exclusive_group()
    which.add_argument("--baseline-rev", metavar="REV",
                       help="also measure varnex-cli built at this git revision (once, into "
                            "the cache folder), side by side")
    which.add_argument("--baseline", metavar="PATH",
                       help="also measure this varnex-cli (or the one in this build folder)")
    parser.add_argument("--cache", default=os.path.join(CHECKOUT, "build", "compare"),
                        help="where --baseline-rev builds are kept (default build/compare)")
    parser.add_argument("--args", default="", metavar="ARGS",
                        help="varnex-cli arguments added to every run of the build, as a shell "
                             "would split them: --args=\"--threads 4\"")
    parser.add_argument("--baseline-args", default="", metavar="ARGS",
                        help="the same for the baseline")


def tool(build, name):
    path = os.path.abspath(os.path.join(build, name))
    if not os.access(path, os.X_OK):
        raise SystemExit(f"no {name} in {build}: build it first "
                         "(cmake --build --preset default)")
    return path


def programs(args):
    """The varnex-cli builds to measure, the build's first."""
    measured = [Program("varnex-cli", tool(args.build, "varnex-cli"), shlex.split(args.args))]
    baseline = None
    label = "baseline"
    if args.baseline_rev:
        import compare  # tests/compare/compare.py: its baseline build
        from pathlib import Path
        try:
            baseline = str(compare.build_baseline(args.baseline_rev, Path(args.cache)))
        except compare.SetupError as e:
            raise SystemExit(f"bench: {e}")
        label = args.baseline_rev[:12]
    elif args.baseline:
        baseline = args.baseline
        if os.path.isdir(baseline):
            baseline = os.path.join(baseline, "varnex-cli")
        baseline = tool(os.path.dirname(baseline) or ".", os.path.basename(baseline))
    if baseline:
        measured.append(Program(label, baseline, shlex.split(args.baseline_args)))
    return measured


def describe(program, of_checkout):
    """The program and, for the build of this checkout, the revision it was built from."""
    text = f"{program.label}: {program.path}"
    if program.extra:
        text += " " + shlex.join(program.extra)
    if of_checkout:
        try:
            rev = subprocess.run(["git", "-C", CHECKOUT, "describe", "--always", "--dirty"],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                 check=True).stdout.strip()
            text += f" (checkout at {rev})"
        except (OSError, subprocess.CalledProcessError):
            pass
    return text


def positive(text):
    value = int(text)
    if value < 1:
        raise argparse.ArgumentTypeError("must be 1 or more")
    return value
