"""What bench/run.py times and bench/instructions.py counts: the inputs and the command lines.

Two groups of cases. "modes" runs every extraction mode, the start-up fields and all 18, on a
detail-billing file of one call date, and the TAXIL report in its three forms. "shapes" runs the
Datewise and the single fixed-width extraction (the start-up fields) on files whose calls differ
in what costs per record: one date; 2, 5, 16, 17, 100 and 366 dates (every day of a year)
interleaved on every call; dates in runs; day fields damaged into thousands of values; many
distinct calling numbers; and number filters that select none and all of the calls.
"""
import os
import subprocess
from dataclasses import dataclass, field

ALL_FIELDS = ",".join(str(i) for i in range(1, 19))
ALL_COLUMNS = ("HEAD_FN,HEAD_ENTY,DATE,TIME,CIRCUIT_ID,COUNTER_1,COUNTER_2,COUNTER_3,"
               "COUNTER_4,EXTRA_INFO")

BLOCK_BYTES = 2052  # a block of 2048 bytes and the 4 gap bytes after it
RECORDS_PER_BLOCK = {"detail": 48, "taxil": 63}


@dataclass(frozen=True)
class Input:
    """A switch file that mksample makes: its kind and the mksample options that shape it."""
    name: str
    kind: str  # "detail" or "taxil"
    options: tuple = ()

    def records(self, mib):
        """How many records a file of about `mib` MiB holds (whole blocks of them)."""
        return max(1, int(mib * 1048576 / BLOCK_BYTES)) * RECORDS_PER_BLOCK[self.kind]

    def make(self, mksample, path, mib):
        """Writes the file; returns its number of records."""
        records = self.records(mib)
        subprocess.run([mksample, self.kind, path, "--records", str(records)] +
                       list(self.options), check=True, stdout=subprocess.DEVNULL)
        return records


ONE_DATE = Input("one date", "detail", ("--days", "1"))
TAXIL = Input("taxil", "taxil")

# Every input of the shapes, by the name the tables show.
SHAPES = [
    ("one date", ONE_DATE, ()),
    ("3 dates in runs", Input("3 dates in runs", "detail", ("--days", "3")), ()),
] + [
    (f"{n} dates interleaved", Input(f"{n} dates", "detail", ("--days", str(n), "--cycle")), ())
    for n in (2, 5, 16, 17, 100, 366)
] + [
    ("damaged days, 4096 values",
     Input("damaged days", "detail", ("--day-values", "4096")), ()),
    ("1,000,000 calling numbers",
     Input("many callers", "detail", ("--days", "1", "--callers", "1000000")), ()),
    ("filter selecting none", ONE_DATE, ("--calling", "9")),
    ("filter selecting all", ONE_DATE, ("--calling", "2")),
]

# The extraction modes: (name, varnex-cli arguments). {out} is the single file.
MODES = [
    ("single fixed", ("--single", "{out}")),
    ("single delimited", ("--single", "{out}", "--delimited")),
    ("single CSV", ("--single", "{out}", "--format", "csv")),
    ("single JSON Lines", ("--single", "{out}", "--format", "jsonl")),
    ("numbered files", ("--records", "100000")),
    ("Datewise", ()),
]
FIELD_SETS = [("start-up fields", ()), ("all 18 fields", ("--fields", ALL_FIELDS))]
TAXIL_FORMS = [("TAXIL text", ()), ("TAXIL CSV", ("--format", "csv")),
               ("TAXIL JSON Lines", ("--format", "jsonl"))]
SHAPE_MODES = ("Datewise", "single fixed")

SINGLE_FILE = "out.txt"


@dataclass
class Case:
    """One command line on one input. `args` follow the command and the input, with {out} for
    the single file or report; the program's own extra arguments go between."""
    group: str  # "modes" or "shapes"
    name: str
    input: Input
    command: str  # "extract" or "taxil"
    args: tuple
    mode: str = ""
    shape: str = ""

    def argv(self, program, input_path, out_path, extra=()):
        words = [program, self.command, input_path]
        if self.command == "taxil":
            words.append(out_path)
        words += list(extra)
        words += [out_path if word == "{out}" else word for word in self.args]
        return words


def mode_cases():
    cases = []
    for mode, args in MODES:
        for fields_name, fields in FIELD_SETS:
            cases.append(Case("modes", f"{mode}, {fields_name}", ONE_DATE, "extract",
                              args + fields, mode=mode, shape="one date"))
    for form, args in TAXIL_FORMS:
        cases.append(Case("modes", f"{form}, all columns", TAXIL, "taxil",
                          ("--columns", ALL_COLUMNS) + args, mode=form))
    return cases


def shape_cases(modes=SHAPE_MODES):
    by_name = dict(MODES)
    cases = []
    for mode in modes:
        for shape, input_, filters in SHAPES:
            cases.append(Case("shapes", f"{mode}: {shape}", input_, "extract",
                              by_name[mode] + filters, mode=mode, shape=shape))
    return cases


def mode_names():
    return [name for name, _ in MODES]


def selected(cases, pattern):
    """The cases whose group and name match the regular expression (all when it is None)."""
    if pattern is None:
        return cases
    import re
    found = re.compile(pattern)
    return [c for c in cases if found.search(f"{c.group}: {c.name}")]


def cpu_line():
    """The cores this process may run on, of how many, and the processor's name."""
    allowed = sorted(os.sched_getaffinity(0))
    model = ""
    try:
        with open("/proc/cpuinfo") as info:
            model = next((line.split(":", 1)[1].strip() for line in info
                          if line.startswith("model name")), "")
    except OSError:
        pass
    return (f"cores: runs on {len(allowed)} of {os.cpu_count()} ({ranges(allowed)})"
            + (f", {model}" if model else ""))


def ranges(numbers):
    """0,1,2,5 as "0-2,5"."""
    parts, start = [], None
    for i, n in enumerate(numbers):
        if start is None:
            start = n
        if i + 1 == len(numbers) or numbers[i + 1] != n + 1:
            parts.append(str(start) if start == n else f"{start}-{n}")
            start = None
    return ",".join(parts)


def limit_cores(count):
    """Restricts this process and every program it starts to the first `count` of its cores."""
    allowed = sorted(os.sched_getaffinity(0))
    if count > len(allowed):
        raise SystemExit(f"--cores {count}: only {len(allowed)} cores to run on")
    os.sched_setaffinity(0, allowed[:count])


@dataclass
class Program:
    """A varnex-cli to measure: its label in the tables, its path and its own extra arguments."""
    label: str
    path: str
    extra: list = field(default_factory=list)
