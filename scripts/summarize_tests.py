#!/usr/bin/env python3
"""Sums the GoogleTest cases of every ctest run into one line "N passed, N failed, N skipped".

    summarize_tests.py [--broken-preset NAME]... JUNIT...

Each ctest entry is a test program that wrote a GoogleTest XML report beside the junit file; a
program that failed without a report (a crash, a sanitizer exit) counts as one failure, and one
whose cases all passed but whose process failed (a leak found at exit) adds one failure. Skipped
(GTEST_SKIP) and disabled cases are counted from each <testsuite>, where GoogleTest writes them; a
ctest entry that skipped itself (its SKIP_RETURN_CODE or SKIP_REGULAR_EXPRESSION) or is disabled
counts as one skip. Each skip is named above the last line with its reason (a ctest entry's
reason is the last line of its output that starts with "SKIP:"). An entry that ctest did not run
for any other reason (a missing program, a failed fixture) is a failure.
Nothing run where something was asked for is a failure too: a report without a single case (a
--gtest_filter that matches nothing), a junit file without a single entry (a label that matches
nothing), a junit file that is missing, and each preset named with --broken-preset (one that did
not configure or build). Every such failure is named above the last line.
"""
import argparse
import os
import sys
import xml.etree.ElementTree as ET


class Tally:
    def __init__(self):
        self.passed = self.failed = self.skipped = 0

    def fail(self, why):
        print(f"FAILED: {why}")
        self.failed += 1

    def skip(self, what, why):
        print(f"SKIPPED: {what}: {why}")
        self.skipped += 1

    def line(self):
        return f"{self.passed} passed, {self.failed} failed, {self.skipped} skipped"


def add_report(tally, name, report, process_ok):
    cases = failed = skipped = 0
    for suite in ET.parse(report).getroot().iter("testsuite"):
        cases += int(suite.get("tests", 0))
        failed += int(suite.get("failures", 0)) + int(suite.get("errors", 0))
        skipped += int(suite.get("skipped", 0)) + int(suite.get("disabled", 0))
        for case in suite.iter("testcase"):
            why = {"skipped": gtest_skip_reason(case), "suppressed": "disabled"}.get(case.get("result"))
            if why is not None:
                print(f"SKIPPED: {name}: {suite.get('name')}.{case.get('name')}: {why}")
    if cases == 0:
        tally.fail(f"{name}: no test matched")
        return
    tally.passed += max(cases - failed - skipped, 0)
    tally.skipped += skipped
    tally.failed += failed
    if not process_ok and failed == 0:
        tally.fail(f"{name}: its cases passed but the program failed")


def skipped_message(case):
    skipped = case.find("skipped")
    return skipped.get("message", "") if skipped is not None else ""


def gtest_skip_reason(case):
    """GoogleTest's message is the source line, then what GTEST_SKIP was given."""
    lines = skipped_message(case).strip().splitlines()
    return lines[-1] if lines else "skipped"


# What ctest writes on an entry's <skipped> when the entry skipped itself; it writes <skipped>
# also on entries it could not run ("Unable to find executable", "Fixture dependency failed").
CTEST_SKIP_MESSAGES = ("SKIP_RETURN_CODE=", "SKIP_REGULAR_EXPRESSION_MATCHED")


def ctest_skip_reason(case):
    """Why a ctest entry was skipped, or None when it was not skipped on purpose."""
    if case.get("status") == "disabled":
        return "disabled"
    message = skipped_message(case)
    if case.get("status") != "notrun" or not message.startswith(CTEST_SKIP_MESSAGES):
        return None
    output = case.findtext("system-out") or ""
    said = [line.strip() for line in output.splitlines() if line.strip().startswith("SKIP:")]
    return said[-1][len("SKIP:"):].strip() if said else message


def add_junit(tally, junit):
    if not os.path.exists(junit):
        tally.fail(f"{junit}: no ctest results")
        return
    reports = os.path.join(os.path.dirname(junit), "test-reports")
    entries = list(ET.parse(junit).getroot().iter("testcase"))
    if not entries:
        tally.fail(f"{junit}: no test matched")
    for case in entries:
        name = case.get("name")
        skipped = ctest_skip_reason(case)
        if skipped is not None:
            tally.skip(name, skipped)
            continue
        ok = case.get("status") == "run" and case.find("failure") is None and case.find("error") is None
        report = os.path.join(reports, name + ".xml")
        if os.path.exists(report):
            add_report(tally, name, report, ok)
        elif ok:
            tally.passed += 1
        elif case.get("status") == "notrun":
            tally.fail(f"{name}: not run: {skipped_message(case)}")
        else:
            tally.fail(f"{name}: failed without a report")


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--broken-preset", action="append", default=[])
    parser.add_argument("junit", nargs="*")
    args = parser.parse_args(argv)
    tally = Tally()
    for preset in args.broken_preset:
        tally.fail(f"preset {preset} did not configure or build")
    for junit in args.junit:
        add_junit(tally, junit)
    print(tally.line())
    return 0 if tally.failed == 0 and tally.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
