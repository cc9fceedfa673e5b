#!/usr/bin/env python3
"""Every test of the Linux build that the Windows build leaves out, and every test that skipped in
the last run of the Windows suite, is named in the table of tests/windows/README.md with its
reason: by its name (`Suite.Test`, with `...` standing for any text), by its test program
(`cli_completion_test`) or by the folder of its source (`tests/gui`).

    skips_listed.py README LINUX-BUILD WINDOWS-BUILD JUNIT

JUNIT is the report of the Windows suite's run (ctest --output-junit, tests/windows/run-suite).
"""
import fnmatch
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def tests_of(build):
    """The tests of a build: name -> the name of the program that runs it."""
    listed = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True,
                            capture_output=True, text=True).stdout
    programs = {}
    for test in json.loads(listed)["tests"]:
        command = test.get("command") or [""]
        # The program itself, not the emulator that runs it for the cross build (wine-run).
        program = next((word for word in command if word.endswith(".exe")), command[0])
        # A parameter's bytes are in the name of a parameterised test: what differs by build.
        programs[test["name"].split("  #")[0]] = os.path.splitext(os.path.basename(program))[0]
    return programs


def skipped_in(junit):
    return {case.get("name").split("  #")[0] for case in ElementTree.parse(junit).iter("testcase")
            if case.find("skipped") is not None}


def listed_entries(readme):
    """The names in backticks in the first column of the README's tables."""
    entries = []
    with open(readme, encoding="utf-8") as text:
        for line in text:
            if line.startswith("| ") and not line.startswith("| Test"):
                entries += re.findall(r"`([^`]+)`", line.split("|")[1])
    return entries


def without_parameters(name):
    """"Cases/Suite.Test/Param" is the test Suite.Test."""
    suite, _, test = name.rpartition(".")
    return suite.split("/")[-1] + "." + test.split("/")[0]


def is_listed(name, program, entries, source):
    core = without_parameters(name)
    for entry in entries:
        if "..." in entry:
            pattern = entry.replace("...", "*")
            if fnmatch.fnmatchcase(name.split("/", 1)[-1], pattern) or \
                    fnmatch.fnmatchcase(core, pattern):
                return True
        elif entry in (name, core, program):
            return True
        elif entry.startswith("tests/") and \
                os.path.exists(os.path.join(source, entry, program + ".cpp")):
            return True
    return False


def main():
    readme, linux, windows, junit = sys.argv[1:5]
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(readme))))
    if not os.path.exists(junit):
        sys.exit("FAIL: no %s: tests/windows/run-suite writes it" % junit)
    entries = listed_entries(readme)
    linux_tests = tests_of(linux)
    windows_tests = tests_of(windows)
    unlisted = []
    for name, program in sorted(linux_tests.items()):
        if name not in windows_tests and not is_listed(name, program, entries, source):
            unlisted.append("left out: " + name)
    for name in sorted(skipped_in(junit)):
        if not is_listed(name, windows_tests.get(name, ""), entries, source):
            unlisted.append("skipped: " + name)
    if unlisted:
        print("\n".join(unlisted))
        sys.exit("FAIL: %d tests of the Windows build are not in %s's table" % (len(unlisted),
                                                                                readme))
    print("windows skips OK: %d tests left out and %d skipped, each listed with its reason"
          % (len([n for n in linux_tests if n not in windows_tests]), len(skipped_in(junit))))


if __name__ == "__main__":
    main()
