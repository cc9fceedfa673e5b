"""The plan bench_floor follows for one run: the files a varnex-cli run left and the flushes it made.

The run to copy is traced once, untimed, by strace with a filter in the kernel (--seccomp-bpf), so
that only the calls that flush or replace files stop it: fsync, fdatasync, syncfs, the renames
and flock. From the trace and the files the run left, the plan says which files to write with how
many bytes, which to fsync, how often the folder is fsynced and its file system synced, how many
times the manifest is replaced, and which lock is held (bench/floor.c describes the plan).
Without strace the plan takes every file fsynced, the folder fsynced twice and the manifest
replaced once per file and twice more, which is what a run of a few files does.
"""
import os
import re
import shutil
import subprocess
from collections import Counter
from dataclasses import dataclass, field

TRACED = "fsync,fdatasync,syncfs,rename,renameat,renameat2,flock"
CALL = re.compile(r"^(?:\d+ +)?(\w+)\((\d+)<([^>]*)>(.*)$")
RENAME = re.compile(r'^, "([^"]*)", \d+<([^>]*)>, "([^"]*)"')


@dataclass
class Flushes:
    """What a traced run flushed and replaced, by the paths of the files."""
    synced: Counter = field(default_factory=Counter)  # fsync and fdatasync, by path
    syncfs: Counter = field(default_factory=Counter)  # by the path of the file handed to it
    replaced: Counter = field(default_factory=Counter)  # renames, by the path of the target
    locked: set = field(default_factory=set)


def strace_works():
    if shutil.which("strace") is None:
        return False
    probe = subprocess.run(["strace", "-f", "--seccomp-bpf", "-qq", "-e", "trace=fsync", "-o",
                            os.devnull, "true"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    return probe.returncode == 0


def traced(argv, log):
    """`argv` under strace, writing the flushes to `log`."""
    return ["strace", "-f", "--seccomp-bpf", "-y", "-qq", "-e", f"trace={TRACED}", "-o", log] + argv


def read_trace(log):
    flushes = Flushes()
    with open(log, errors="replace") as lines:
        for line in lines:
            found = CALL.match(line)
            if not found:
                continue
            call, _, path, rest = found.groups()
            if call in ("fsync", "fdatasync"):
                flushes.synced[path] += 1
            elif call == "syncfs":
                flushes.syncfs[path] += 1
            elif call == "flock":
                flushes.locked.add(path)
            elif call.startswith("renameat"):
                names = RENAME.match(rest)
                if names:
                    flushes.replaced[os.path.join(names.group(2), names.group(3))] += 1
    return flushes


def entries(folder, inputs):
    """The files and folders a run left in `folder`: everything but the inputs."""
    return sorted(name for name in os.listdir(folder) if name not in inputs)


def sizes(folder, inputs, leave_out=()):
    """{path relative to folder: bytes} of every file a run left there (below its output
    folder too), but those named in `leave_out`."""
    found = {}
    for name in entries(folder, inputs):
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            for inner in os.listdir(path):
                if inner not in leave_out:
                    found[os.path.join(name, inner)] = os.path.getsize(os.path.join(path, inner))
        elif name not in leave_out:
            found[name] = os.path.getsize(path)
    return found


def flags(sync, lock):
    return ("s" if sync else "") + ("l" if lock else "") or "-"


@dataclass
class Plan:
    text: str
    files: int  # the files written, the manifest not counted
    output_bytes: int
    fsyncs: int
    syncfs: int
    manifest: str = ""  # its name, when the run kept one


def plan_of(folder, inputs, flushes):
    """The plan of the run that left its output in `folder` beside `inputs`; `flushes` is its
    trace, or None without one."""
    names = entries(folder, inputs)
    folders = [n for n in names if os.path.isdir(os.path.join(folder, n))]
    if len(folders) > 1 or (folders and len(names) > 1):
        raise ValueError(f"more than one output in {folder}: {', '.join(names)}")
    if not folders:
        lines, total, synced = [], 0, 0
        for name in names:
            path = os.path.realpath(os.path.join(folder, name))
            size = os.path.getsize(path)
            sync = flushes is None or flushes.synced[path] > 0
            lines.append(f"file {size} {flags(sync, flushes and path in flushes.locked)} {path}")
            total += size
            synced += sync
        # The folder of a single file or report is flushed once the file is made.
        holder = os.path.realpath(folder)
        folder_syncs = 1 if flushes is None else flushes.synced[holder]
        if names and folder_syncs:
            lines.append(f"folder-syncs {folder_syncs}")
        return Plan("".join(line + "\n" for line in lines), len(names), total,
                    synced + (folder_syncs if names else 0), 0)

    out = os.path.realpath(os.path.join(folder, folders[0]))
    inside = sorted(os.listdir(out))
    if flushes is None:
        manifest = next((n for n in inside if n.endswith(".json")), "")
        writes = len(inside) + 1 if manifest else 0
        lock, syncfs, folder_syncs = "", 0, 2
    else:
        targets = {p: n for p, n in flushes.replaced.items() if os.path.dirname(p) == out}
        manifest = os.path.basename(max(targets, key=targets.get)) if targets else ""
        writes = targets.get(os.path.join(out, manifest), 0)
        # The folder's lock file, which the run removes at its end; its output files are locked
        # too, each while it is written.
        lock = next((os.path.basename(p) for p in flushes.locked
                     if os.path.dirname(p) == out and os.path.basename(p) not in inside), "")
        syncfs = flushes.syncfs[out]
        folder_syncs = flushes.synced[out]
    lines = [f"folder {out}"]
    if lock:
        lines.append(f"lock {lock}")
    if manifest:
        lines.append(f"manifest {os.path.getsize(os.path.join(out, manifest))} {writes} {manifest}")
    total, synced, files = 0, 0, 0
    for name in inside:
        if name == manifest:
            continue
        path = os.path.join(out, name)
        size = os.path.getsize(path)
        sync = flushes is None or flushes.synced[path] > 0
        lines.append(f"file {size} {flags(sync, flushes and path in flushes.locked)} {name}")
        total += size
        synced += sync
        files += 1
    lines += [f"syncfs {syncfs}", f"folder-syncs {folder_syncs}"]
    return Plan("".join(line + "\n" for line in lines), files, total,
                synced + folder_syncs + writes, syncfs, manifest)
