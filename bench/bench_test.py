#!/usr/bin/env python3
"""A smoke run of the benchmark's own programs, for ctest; no timing is checked.

The floor, run on the plan bench/floor_plan.py makes of a varnex-cli run, leaves the same files
with the same sizes and makes the same flushes (each file's fsyncs, the folder's, syncfs, the
manifest's replacements, the lock) as that run, in every kind of output; it reports a plan it
cannot follow. The launcher reports a run's exit status and the run's own peak memory, not its
parent's. mksample's shapes give the dates they promise.

    bench/bench_test.py --build DIR
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import floor_plan  # noqa: E402

BUILD = None


def tool(name):
    return os.path.join(BUILD, name)


def launch(argv, cwd=None):
    done = subprocess.run([tool("bench_launch")] + argv, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, check=True)
    seconds, kib, status = done.stdout.split()
    return float(seconds), int(kib), int(status), done.stderr


class FloorMakesTheRunsFlushes(unittest.TestCase):
    # (what, mksample options, varnex-cli options): a folder of a few files, numbered files
    # listed ahead in the manifest, more files than are synced one by one, a single file, TAXIL.
    CASES = [
        ("Datewise, 3 dates", ["detail", "--days", "3"], ["extract"]),
        ("numbered files", ["detail"], ["extract", "--records", "250"]),
        ("Datewise, 40 dates interleaved", ["detail", "--days", "40", "--cycle"], ["extract"]),
        ("single file", ["detail"], ["extract", "--single", "out.txt"]),
        ("TAXIL report", ["taxil"], ["taxil", "out.txt"]),
    ]

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="varnex-bench-test-")

    def tearDown(self):
        shutil.rmtree(self.work)

    def traced(self, argv, keep):
        log = os.path.join(self.work, "trace.log")
        # LeakSanitizer cannot run under ptrace (a sanitizer build); the other checks go on.
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        subprocess.run(floor_plan.traced(argv, log), cwd=self.run_folder, check=True,
                       stdout=subprocess.DEVNULL, env=env)
        tree = floor_plan.sizes(self.run_folder, keep)
        return floor_plan.read_trace(log), tree

    def test_same_files_and_flushes(self):
        if not floor_plan.strace_works():
            self.skipTest("strace does not run here")
        keep = {"in.dat"}
        pairs, trees = [], {}
        for what, make, options in self.CASES:
            with self.subTest(what):
                self.run_folder = os.path.join(self.work, what.replace(" ", "-"))
                os.makedirs(self.run_folder)
                kind, *shape = make
                subprocess.run([tool("mksample"), kind, os.path.join(self.run_folder, "in.dat"),
                                "--records", "2000"] + shape, check=True,
                               stdout=subprocess.DEVNULL)
                program = [tool("varnex-cli"), options[0], "in.dat"] + options[1:]
                by_program, program_tree = self.traced(program, keep)
                plan = floor_plan.plan_of(self.run_folder, keep, by_program)
                plan_path = self.run_folder + ".plan"
                with open(plan_path, "w") as text:
                    text.write(plan.text)
                self.remove_outputs(keep)

                by_floor, floor_tree = self.traced([tool("bench_floor"), "in.dat", plan_path],
                                                   keep)
                self.assertEqual(floor_tree, program_tree)
                self.assertEqual(by_floor.replaced, by_program.replaced)
                self.assertEqual(by_floor.syncfs, by_program.syncfs)
                self.assertEqual(by_floor.locked, by_program.locked)
                output = lambda flushes: {p: n for p, n in flushes.synced.items()
                                          if not p.endswith(".new")}
                self.assertEqual(output(by_floor), output(by_program))
                self.assertGreater(plan.fsyncs, 0)
                self.remove_outputs(keep)
                pairs += [os.path.join(self.run_folder, "in.dat"), plan_path]
                trees[self.run_folder] = program_tree

        # Several inputs, one after another, as a batch's floor runs.
        subprocess.run([tool("bench_floor")] + pairs, check=True)
        for folder, tree in trees.items():
            self.assertEqual(floor_plan.sizes(folder, keep), tree)

    def remove_outputs(self, keep):
        for name in floor_plan.entries(self.run_folder, keep):
            path = os.path.join(self.run_folder, name)
            shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)

    def test_a_plan_it_cannot_follow(self):
        with open(os.path.join(self.work, "in.dat"), "wb") as data:
            data.write(b"\0" * 5000)
        os.mkdir(os.path.join(self.work, "taken"))
        for plan, message in [("file 10 s a.txt\nfolder-syncs two\n", "a line it cannot read"),
                              ("file 10 a.txt\n", "a line it cannot read"),
                              (f"folder {self.work}/taken\nfile 1 s a\n",
                               f"cannot make the folder {self.work}/taken")]:
            with self.subTest(plan):
                with open(os.path.join(self.work, "plan"), "w") as text:
                    text.write(plan)
                done = subprocess.run([tool("bench_floor"), "in.dat", "plan"], cwd=self.work,
                                      stderr=subprocess.PIPE, text=True)
                self.assertEqual(done.returncode, 1)
                self.assertIn(message, done.stderr)


class LauncherReportsTheRun(unittest.TestCase):
    def test_exit_status_and_signal(self):
        self.assertEqual(launch(["sh", "-c", "exit 3"])[2], 3)
        self.assertEqual(launch(["sh", "-c", "kill -TERM $$"])[2], 128 + 15)
        self.assertEqual(launch(["/nonexistent/program"])[2], 127)

    def test_peak_is_the_runs_own(self):
        held = bytearray(256 << 20)  # this process's high-water mark is no part of the child's
        held[::4096] = b"x" * len(held[::4096])
        _, small, _, _ = launch(["true"])
        _, large, _, _ = launch([sys.executable, "-c", "b = bytearray(64 << 20); b[::4096] = "
                                 "b'x' * len(b[::4096])"])
        self.assertLess(small, 16 << 10)
        self.assertGreater(large, 64 << 10)
        self.assertLess(large, 200 << 10)


class ShapesGiveTheirDates(unittest.TestCase):
    def test_every_day_of_a_year_and_damaged_days(self):
        work = tempfile.mkdtemp(prefix="varnex-bench-test-")
        try:
            for options, files in [(["--days", "366", "--cycle"], 366),
                                   (["--day-values", "4096"], None)]:
                with self.subTest(options):
                    path = os.path.join(work, "in.dat")
                    subprocess.run([tool("mksample"), "detail", path, "--records", "8000"] +
                                   options, check=True, stdout=subprocess.DEVNULL)
                    subprocess.run([tool("varnex-cli"), "extract", path], check=True,
                                   stdout=subprocess.DEVNULL)
                    folder = os.path.join(work, "3-5-05_FDTIL")
                    names = [n for n in os.listdir(folder) if n.startswith("Det_")]
                    if files is not None:
                        self.assertEqual(len(names), files)
                        self.assertIn("Det_04-5-4.txt", names)  # a year before 3 May 2005
                        self.assertIn("Det_05-5-3.txt", names)
                    else:
                        self.assertGreater(len(names), 1000)
                    shutil.rmtree(folder)
        finally:
            shutil.rmtree(work)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    BUILD = os.path.abspath(args.build)
    unittest.main(argv=[sys.argv[0]] + rest)
