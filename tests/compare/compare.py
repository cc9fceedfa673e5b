#!/usr/bin/env python3
"""Compares two varnex-cli binaries case by case: every output file, standard output, exit status.

    tests/compare/compare.py [--baseline-rev REV | --baseline PATH] [--candidate PATH]
                             [--baseline-args ARGS] [--candidate-args ARGS]
                             [--ignore FILE_GLOB]... [--files-only] [--cases PATTERN] [-j N]
                             [--keep] [--list] [--write-inputs DIR]

The baseline is varnex-cli built once at a git revision into build/compare/COMMIT of this
checkout, or a ready binary. Pass --baseline-rev REV, REV the commit your work started from
(for a branch, `git merge-base HEAD main` gives it), so that the differences shown are those of
the work; without it the baseline is c9abab6, main just before CSV's dates changed. The
candidate is build/default/varnex-cli of this checkout unless given.

Every run makes its inputs afresh (inputs.py): sound files from the candidate build's mksample,
files damaged from them, random files, all from a fixed seed. cases.txt lists the varnex-cli
command lines to run on them. Each case runs both binaries in fresh folders holding a copy of
its input, then compares the trees the runs leave behind (the output folder beside the input,
the single file, the TAXIL report, the input itself) byte for byte with the folder names made
equal (a manifest names its inputs by their absolute paths), standard output with the seconds
and the folder names made equal, and the exit status; standard error is not compared.
--baseline-args and --candidate-args add options to every extract and taxil command of one side:
`--baseline build/default/varnex-cli --baseline-args "--threads 1"` compares the walk on
several threads (the default) with the walk on one, on every case, with the same build.
One line is printed for each case that differs, then the totals. Exit status: 0 when no case
differs, 1 when one does, 2 when the comparison cannot run.
"""
import argparse
import concurrent.futures
import fcntl
import fnmatch
import itertools
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

import inputs

HERE = Path(__file__).resolve().parent
CHECKOUT = HERE.parents[1]
DEFAULT_CASES = HERE / "cases.txt"
DEFAULT_BASELINE_REV = "c9abab6"
RUN_TIMEOUT_SECONDS = 120

# ---------------------------------------------------------------------------------------------
# The case list.
#
# A line "@name =" opens a set; its choices follow, one per indented line, each a piece of an
# argument list ("(default)" is the empty piece). Every other line is a case: an input name and
# the varnex-cli arguments; a word "@name" in it stands for each choice of that set in turn, so a
# line stands for the cross product of its sets. Words are split as a POSIX shell splits them,
# and "#" starts a comment. The placeholders {in}, {out}, {dir} and {delim4k} become the input's
# copy, an output file beside it, the case folder and a delimiter of 4096 characters.

DELIMITER_4K = "".join(chr(32 + i % 95) for i in range(4096))


def generated_sets(seed):
    """The sets too long to write out: every subset of the TAXIL columns, and a seeded spread
    of field subsets, in any order, by index or by name."""
    column_subsets = []
    for mask in range(1 << len(inputs.TAXIL_COLUMNS)):
        chosen = [c for i, c in enumerate(inputs.TAXIL_COLUMNS) if mask >> i & 1]
        column_subsets.append(["--columns", ",".join(chosen)])
    rng = inputs.seeded(seed, "field-subsets")
    field_subsets = []
    for size in list(range(2, 18)) * 3:
        chosen = rng.sample(range(1, 19), size)
        words = [inputs.FIELD_NAMES[i - 1] if rng.random() < 0.3 else str(i) for i in chosen]
        field_subsets.append(["--fields", ",".join(words)])
    return {"column-subsets": column_subsets, "field-subsets": field_subsets}


@dataclass
class Case:
    number: int
    input: str
    args: list  # with the placeholders

    def text(self):
        return " ".join([self.input] + [shown(word) for word in self.args])


def shown(word):
    """A word as the case list would spell it: quoted only where a shell needs it."""
    return word if re.fullmatch(r"[\w@%+=:,./{}-]+", word) else shlex.quote(word)


class CaseListError(Exception):
    pass


def read_case_list(path, seed):
    sets = generated_sets(seed)
    lines = []  # (line number, words)
    current = None
    for number, raw in enumerate(path.read_text().splitlines(), 1):
        try:
            words = shlex.split(raw, comments=True)
        except ValueError as e:
            raise CaseListError(f"{path}:{number}: {e}")
        if not words:
            continue
        if raw[0].isspace():
            if current is None:
                raise CaseListError(f"{path}:{number}: an indented line outside a set")
            sets[current].append([] if words == ["(default)"] else words)
        elif len(words) == 2 and words[0].startswith("@") and words[1] == "=":
            current = words[0][1:]
            sets[current] = []
        else:
            current = None
            lines.append((number, words))
    cases = []
    for number, words in lines:
        choices = []
        for word in words:
            if word.startswith("@"):
                if word[1:] not in sets:
                    raise CaseListError(f"{path}:{number}: no set {word}")
                choices.append(sets[word[1:]])
            else:
                choices.append([[word]])
        for pick in itertools.product(*choices):
            expanded = [word for piece in pick for word in piece]
            if not expanded or expanded[0] not in inputs.NAMES:
                raise CaseListError(f"{path}:{number}: no input {expanded[:1]}")
            cases.append(Case(len(cases) + 1, expanded[0], expanded[1:]))
    return cases


# ---------------------------------------------------------------------------------------------
# Running and comparing.

@dataclass
class Run:
    status: object  # exit status, or "timed out"
    stdout: bytes
    folder: Path


@dataclass
class Options:
    baseline: Path
    candidate: Path
    baseline_args: list
    candidate_args: list
    ignore: list
    files_only: bool
    keep: bool


SECONDS = re.compile(rb"\bin [0-9]+(?:\.[0-9]+)? Secs\b")


def placeholders(folder, input_name):
    return {"{in}": input_name, "{out}": "out.txt", "{dir}": str(folder),
            "{delim4k}": DELIMITER_4K}


# The commands that take the options of --baseline-args and --candidate-args.
CONVERTING_COMMANDS = ("extract", "taxil")


def run_one(binary, case, input_path, folder, extra=()):
    folder.mkdir(parents=True)
    # With its modification time, which a manifest keeps: both runs' copies have the same one.
    shutil.copy2(input_path, folder / input_path.name)
    values = placeholders(folder, input_path.name)
    argv = [str(binary)]
    for word in case.args:
        for name, value in values.items():
            word = word.replace(name, value)
        argv.append(word)
    if extra and case.args and case.args[0] in CONVERTING_COMMANDS:
        argv[2:2] = extra
    try:
        done = subprocess.run(argv, cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=RUN_TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        return Run("timed out", b"", folder)
    stdout = done.stdout.replace(os.fsencode(os.path.realpath(folder)), b"{dir}")
    stdout = stdout.replace(os.fsencode(folder), b"{dir}")
    return Run(done.returncode, SECONDS.sub(b"in N Secs", stdout), folder)


def ignored(relative, globs):
    return any(fnmatch.fnmatchcase(relative, g) or fnmatch.fnmatchcase(Path(relative).name, g)
               for g in globs)


def tree(folder, globs):
    """{relative path: full path} of every file and folder (with a trailing "/") below."""
    entries = {}
    for top, folders, files in os.walk(folder):
        for name in folders + files:
            full = Path(top) / name
            relative = full.relative_to(folder).as_posix() + ("/" if name in folders else "")
            if not ignored(relative.rstrip("/"), globs):
                entries[relative] = full
    return entries


def without_folder(data, folder):
    """The bytes with the run's own folder as {dir}, as in standard output: a manifest names its
    inputs by their absolute paths, which lie in the run's folder."""
    data = data.replace(os.fsencode(os.path.realpath(folder)), b"{dir}")
    return data.replace(os.fsencode(folder), b"{dir}")


def first_difference(a, b, a_folder, b_folder):
    """The offset of the first byte where two files differ, their run folders made equal, or
    None when they are equal."""
    x = without_folder(a.read_bytes(), a_folder)
    y = without_folder(b.read_bytes(), b_folder)
    if x == y:
        return None
    return next((i for i, (p, q) in enumerate(zip(x, y)) if p != q), min(len(x), len(y)))


def status_text(status):
    return f"signal {-status}" if isinstance(status, int) and status < 0 else str(status)


def some(names, most=3):
    names = sorted(names)
    text = ", ".join(names[:most])
    return text + (f" and {len(names) - most} more" if len(names) > most else "")


def shorten(text, most):
    return text if len(text) <= most else text[:most] + "..."


def clip(line):
    """A line of output as printable text of at most 70 characters."""
    return shorten(repr(line)[2:-1], 70)


def compare_stdout(a, b):
    x, y = a.splitlines(), b.splitlines()
    for number, (p, q) in enumerate(itertools.zip_longest(x, y, fillvalue=None), 1):
        if p != q:
            return (f"stdout line {number}: '{clip(p) if p is not None else '(none)'}'"
                    f" / '{clip(q) if q is not None else '(none)'}'")
    return None


def differences(base, cand, options):
    found = []
    a, b = tree(base.folder, options.ignore), tree(cand.folder, options.ignore)
    if set(a) - set(b):
        found.append(f"only in baseline: {some(set(a) - set(b))}")
    if set(b) - set(a):
        found.append(f"only in candidate: {some(set(b) - set(a))}")
    changed = []
    for name in sorted(set(a) & set(b)):
        if not name.endswith("/"):
            offset = first_difference(a[name], b[name], base.folder, cand.folder)
            if offset is not None:
                changed.append(f"{name} at byte {offset}")
    if changed:
        found.append(f"files differ: {some(changed)}")
    if not options.files_only:
        if base.status != cand.status:
            found.append(f"exit {status_text(base.status)} / {status_text(cand.status)}")
        stdout = compare_stdout(base.stdout, cand.stdout)
        if stdout:
            found.append(stdout)
    return found


def run_case(case, input_paths, work, options):
    """Runs both binaries on the case; returns the case and its differences. The case folder
    stays when it differs and is to be kept."""
    folder = work / f"case-{case.number:05d}"
    base = run_one(options.baseline, case, input_paths[case.input], folder / "baseline",
                   options.baseline_args)
    cand = run_one(options.candidate, case, input_paths[case.input], folder / "candidate",
                   options.candidate_args)
    found = differences(base, cand, options)
    if not (found and options.keep):
        shutil.rmtree(folder)
    return case, found


# ---------------------------------------------------------------------------------------------
# The baseline build.

class SetupError(Exception):
    """The comparison cannot run: no binary, a failed build, a bad revision."""


def git(*args):
    return subprocess.run(["git", "-C", str(CHECKOUT), *args], check=True,
                          stdout=subprocess.PIPE, text=True).stdout.strip()


def build_baseline(revision, cache_root):
    """varnex-cli at `revision`, built once into cache_root/COMMIT; returns its path."""
    try:
        commit = git("rev-parse", "--verify", "--quiet", f"{revision}^{{commit}}")
    except subprocess.CalledProcessError:
        raise SetupError(f"no git revision {revision} in {CHECKOUT}")
    cache = cache_root / commit
    binary = cache / "build" / "varnex-cli"
    cache.mkdir(parents=True, exist_ok=True)
    with open(cache / "lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)  # one build at a time, even with two comparisons
        if (cache / "built").exists() and binary.exists():
            return binary
        print(f"building varnex-cli at {commit[:12]} in {cache} ...", file=sys.stderr)
        source = cache / "source"
        shutil.rmtree(source, ignore_errors=True)
        source.mkdir()
        archive = cache / "source.tar"
        git("archive", "--format=tar", f"--output={archive}", commit)
        subprocess.run(["tar", "-xf", str(archive), "-C", str(source)], check=True)
        archive.unlink()
        log = cache / "build.log"
        with open(log, "w") as out:
            steps = [["cmake", "-S", str(source), "-B", str(cache / "build"), "-G", "Ninja",
                      "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DVARNEX_BUILD_GUI=OFF",
                      "-DVARNEX_BUILD_TESTS=OFF", "-DVARNEX_WERROR=OFF"],
                     ["cmake", "--build", str(cache / "build"), "--target", "varnex-cli"]]
            for step in steps:
                if subprocess.run(step, stdout=out, stderr=subprocess.STDOUT).returncode != 0:
                    raise SetupError(f"the baseline build failed; see {log}")
        (cache / "built").touch()
        return binary


# ---------------------------------------------------------------------------------------------

def default_work_root():
    """A memory file system when there is one: the cases make and delete thousands of small
    files, which a disk's journal makes several times slower."""
    shm = Path("/dev/shm")
    if shm.is_dir() and os.access(shm, os.W_OK | os.X_OK):
        return shm
    return Path(tempfile.gettempdir())


def parse_arguments():
    parser = argparse.ArgumentParser(
        description="Compares two varnex-cli binaries case by case: output files, standard "
                    "output, exit status.",
        epilog="Pass --baseline-rev REV with the commit your work started from "
               "(git merge-base HEAD main), so that the differences are the work's.")
    which = parser.add_mutually_exclusive_group()
    which.add_argument("--baseline-rev", metavar="REV", default=DEFAULT_BASELINE_REV,
                       help="build the baseline varnex-cli at this git revision, once, into "
                            "the cache folder: the commit the work started from (git "
                            f"merge-base HEAD main) (default {DEFAULT_BASELINE_REV})")
    which.add_argument("--baseline", metavar="PATH", type=Path,
                       help="a ready baseline varnex-cli instead of a build")
    parser.add_argument("--cache", metavar="DIR", type=Path,
                        default=CHECKOUT / "build" / "compare",
                        help="where baseline builds are kept (default build/compare)")
    parser.add_argument("--candidate", metavar="PATH", type=Path,
                        default=CHECKOUT / "build" / "default" / "varnex-cli",
                        help="the varnex-cli to check (default build/default/varnex-cli)")
    parser.add_argument("--baseline-args", metavar="ARGS", type=shlex.split, default=[],
                        help="options added to every extract and taxil command of the baseline")
    parser.add_argument("--candidate-args", metavar="ARGS", type=shlex.split, default=[],
                        help="options added to every extract and taxil command of the "
                             "candidate")
    parser.add_argument("--mksample", metavar="PATH", type=Path,
                        default=CHECKOUT / "build" / "default" / "mksample",
                        help="makes the sound inputs (default build/default/mksample)")
    parser.add_argument("--case-list", metavar="FILE", type=Path, default=DEFAULT_CASES,
                        help="the case list (default tests/compare/cases.txt)")
    parser.add_argument("--ignore", metavar="FILE_GLOB", action="append", default=[],
                        help="leave out output files whose path or name matches, e.g. "
                             "varnex-manifest.json (repeatable)")
    parser.add_argument("--files-only", action="store_true",
                        help="compare the output files only, not standard output and exit "
                             "status")
    parser.add_argument("--cases", metavar="PATTERN",
                        help="only the cases whose text (input name, then arguments) matches "
                             "this regular expression")
    parser.add_argument("-j", "--jobs", metavar="N", type=int, default=os.cpu_count() or 1,
                        help="cases run at a time (default: the number of cores)")
    parser.add_argument("--keep", action="store_true",
                        help="keep the folders of the cases that differ, and the inputs")
    parser.add_argument("--work", metavar="DIR", type=Path, default=default_work_root(),
                        help="where the case folders are made (default /dev/shm when there "
                             "is one, else the temporary folder)")
    parser.add_argument("--seed", type=int, default=1,
                        help="the seed of the damaged and random inputs (default 1)")
    parser.add_argument("--list", action="store_true",
                        help="print the cases, numbered, and exit")
    parser.add_argument("--write-inputs", metavar="DIR", type=Path,
                        help="write the inputs of the chosen cases into DIR, and exit")
    return parser.parse_args()


def executable(path, what):
    if not (path.is_file() and os.access(path, os.X_OK)):
        raise SetupError(f"no {what} at {path}")
    return path.resolve()


def main():
    args = parse_arguments()
    try:
        return compare(args)
    except (SetupError, CaseListError, re.error) as e:
        print(f"compare: {e}", file=sys.stderr)
    except subprocess.CalledProcessError as e:
        print(f"compare: {shlex.join(e.cmd)} failed with exit status {e.returncode}",
              file=sys.stderr)
    except OSError as e:
        print(f"compare: {e}", file=sys.stderr)
    return 2


def compare(args):
    cases = read_case_list(args.case_list, args.seed)
    if args.cases:
        pattern = re.compile(args.cases)
        cases = [c for c in cases if pattern.search(c.text())]
    if args.list:
        for case in cases:
            print(f"#{case.number} {case.text()}")
        return 0
    if not cases:
        raise SetupError("no case matches")

    mksample = executable(args.mksample, "mksample")
    if args.write_inputs:
        args.write_inputs.mkdir(parents=True, exist_ok=True)
        inputs.make(sorted({c.input for c in cases}), args.write_inputs, mksample, args.seed)
        return 0
    candidate = executable(args.candidate, "candidate varnex-cli")
    baseline = executable(args.baseline or build_baseline(args.baseline_rev, args.cache),
                          "baseline varnex-cli")
    options = Options(baseline, candidate, args.baseline_args, args.candidate_args, args.ignore,
                      args.files_only, args.keep)

    started = time.monotonic()
    work = Path(tempfile.mkdtemp(prefix="varnex-compare-", dir=args.work))
    differing = []
    try:
        (work / "inputs").mkdir()
        made = inputs.make(sorted({c.input for c in cases}), work / "inputs", mksample, args.seed)
        with concurrent.futures.ProcessPoolExecutor(max(1, args.jobs)) as pool:
            jobs = [pool.submit(run_case, case, made, work, options) for case in cases]
            results = [job.result() for job in jobs]
        differing = [(case, found) for case, found in results if found]
        for case, found in differing:
            print(f"DIFF #{case.number} {shorten(case.text(), 160)}: {'; '.join(found)}")
        seconds = time.monotonic() - started
        print(f"{len(cases)} cases, {len(differing)} differ ({seconds:.1f} s; baseline "
              f"{baseline}, candidate {candidate})")
        if differing and args.keep:
            print(f"kept in {work}: the inputs, and case-N/baseline and case-N/candidate of "
                  "each case #N that differs")
    finally:
        if not (differing and args.keep):
            shutil.rmtree(work, ignore_errors=True)
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
