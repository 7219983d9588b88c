#!/usr/bin/env python3
"""The closing tally of scripts/summarize_tests.py over ctest runs laid out as scripts/test.sh
leaves them: a junit file per preset and GoogleTest's reports beside it, as GoogleTest 1.12
writes them (skipped counts only on each <testsuite>, disabled cases counted in "tests")."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "summarize_tests.py")
CMAKE = os.environ.get("HALCYRA_CMAKE") or shutil.which("cmake")
CTEST = os.environ.get("HALCYRA_CTEST") or shutil.which("ctest")

# A project whose entries pass, skip themselves as a test that cannot mount a disk does, and
# name a program that is not there (which ctest also marks "notrun", with a <skipped> element).
CTEST_PROJECT = """cmake_minimum_required(VERSION 3.16)
project(tally NONE)
enable_testing()
add_test(NAME passes COMMAND "{python}" -c "pass")
add_test(NAME skips_itself COMMAND "{python}" -c "print('SKIP: mounting needs privileges'); exit(77)")
set_tests_properties(skips_itself PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME missing_program COMMAND /nonexistent/halcyra_test)
"""

# One pass, one GTEST_SKIP, one disabled case.
TALLY_SUITE = """
  <testsuite name="Tally" tests="3" failures="0" disabled="1" skipped="1" errors="0" time="0">
    <testcase name="Passes" status="run" result="completed" time="0" classname="Tally" />
    <testcase name="Skips" status="run" result="skipped" time="0" classname="Tally">
      <skipped message="tests/tally_test.cpp:12&#x0A;not here"><![CDATA[tests/tally_test.cpp:12
not here]]></skipped>
    </testcase>
    <testcase name="DISABLED_Waits" status="notrun" result="suppressed" time="0" classname="Tally" />
  </testsuite>"""
FAILING_SUITE = """
  <testsuite name="Other" tests="1" failures="1" disabled="0" skipped="0" errors="0" time="0">
    <testcase name="Fails" status="run" result="completed" time="0" classname="Other">
      <failure message="1 != 2" type=""><![CDATA[1 != 2]]></failure>
    </testcase>
  </testsuite>"""


def report(tests, failures, disabled, *suites):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<testsuites tests="{tests}" failures="{failures}" '
            f'disabled="{disabled}" errors="0" time="0" name="AllTests">{"".join(suites)}\n</testsuites>\n')


PASS_SKIP_DISABLED_REPORT = report(3, 0, 1, TALLY_SUITE)
MIXED_REPORT = report(4, 1, 1, TALLY_SUITE, FAILING_SUITE)
# What a --gtest_filter that matches nothing leaves.
EMPTY_REPORT = report(0, 0, 0)


def ctest_entry(name, passed=True):
    body = "" if passed else '<failure message="Failed"/>'
    return f'<testcase name="{name}" classname="{name}" time="1" status="{"run" if passed else "fail"}">{body}</testcase>'


class SummaryTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def preset(self, name, entries, reports):
        """A preset's junit file with the ctest entries given and their GoogleTest reports."""
        folder = os.path.join(self.dir.name, name)
        os.makedirs(os.path.join(folder, "test-reports"))
        for report_name, text in reports.items():
            with open(os.path.join(folder, "test-reports", report_name + ".xml"), "w") as out:
                out.write(text)
        junit = os.path.join(folder, "ctest-junit.xml")
        with open(junit, "w") as out:
            out.write(f'<?xml version="1.0"?><testsuite tests="{len(entries)}">{"".join(entries)}</testsuite>')
        return junit

    def summarize(self, *args):
        run = subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)
        return run.returncode, run.stdout.strip().splitlines()

    def test_skipped_and_disabled_cases_are_counted_apart_from_the_passes(self):
        junit = self.preset("native", [ctest_entry("tally_test")], {"tally_test": PASS_SKIP_DISABLED_REPORT})
        status, lines = self.summarize(junit)
        self.assertEqual(lines[-1], "1 passed, 0 failed, 2 skipped")
        self.assertIn("SKIPPED: tally_test: Tally.Skips: not here", lines[:-1])
        self.assertIn("SKIPPED: tally_test: Tally.DISABLED_Waits: disabled", lines[:-1])
        self.assertEqual(status, 0)

    def test_presets_add_up_with_failures_and_programs_without_reports(self):
        native = self.preset("native", [ctest_entry("tally_test", passed=False), ctest_entry("format_check")],
                             {"tally_test": MIXED_REPORT})
        win64 = self.preset("win64", [ctest_entry("crashed_test", passed=False), ctest_entry("leaky_test", passed=False)],
                            {"leaky_test": PASS_SKIP_DISABLED_REPORT})
        status, lines = self.summarize(native, win64)
        # tally_test: 1 pass, 1 failure, 2 skipped; format_check: a pass without a report;
        # crashed_test: one failure; leaky_test: its cases, and the failed process.
        self.assertEqual(lines[-1], "3 passed, 3 failed, 4 skipped")
        self.assertEqual(status, 1)

    def ctest_junit(self, *ctest_args):
        """The junit file that ctest itself writes for CTEST_PROJECT, run with the arguments given."""
        source = os.path.join(self.dir.name, "project")
        build = os.path.join(self.dir.name, "build")
        os.makedirs(source, exist_ok=True)
        with open(os.path.join(source, "CMakeLists.txt"), "w") as out:
            out.write(CTEST_PROJECT.format(python=sys.executable))
        subprocess.run([CMAKE, "-S", source, "-B", build], check=True, capture_output=True)
        junit = os.path.join(build, "ctest-junit.xml")
        subprocess.run([CTEST, "--test-dir", build, "--output-junit", junit, *ctest_args], capture_output=True)
        return junit

    def test_an_entry_that_skips_itself_counts_as_skipped_and_says_why(self):
        status, lines = self.summarize(self.ctest_junit("-E", "missing_program"))
        self.assertEqual(lines[-1], "1 passed, 0 failed, 1 skipped")
        self.assertIn("SKIPPED: skips_itself: mounting needs privileges", lines[:-1])
        self.assertEqual(status, 0)

    def test_an_entry_ctest_could_not_run_still_fails(self):
        status, lines = self.summarize(self.ctest_junit())
        self.assertEqual(lines[-1], "1 passed, 1 failed, 1 skipped")
        self.assertIn("FAILED: missing_program: not run: Unable to find executable", lines[:-1])
        self.assertEqual(status, 1)

    def test_nothing_run_where_something_was_asked_for_fails(self):
        cases = [
            ("a filter that matches no test",
             [self.preset("win64", [ctest_entry("core_resources_dpi_test")], {"core_resources_dpi_test": EMPTY_REPORT})],
             "core_resources_dpi_test: no test matched"),
            ("a label that matches no test", [self.preset("native-tsan", [], {})], "no test matched"),
            ("a preset without results", [os.path.join(self.dir.name, "fuzz", "ctest-junit.xml")], "no ctest results"),
            ("a preset that did not build", ["--broken-preset", "win64"], "preset win64 did not configure or build"),
        ]
        passing = self.preset("native", [ctest_entry("tally_test")], {"tally_test": PASS_SKIP_DISABLED_REPORT})
        for what, args, reason in cases:
            with self.subTest(what):
                status, lines = self.summarize(passing, *args)
                self.assertEqual(lines[-1], "1 passed, 1 failed, 2 skipped")
                self.assertTrue(any(reason in line for line in lines[:-1]), lines)
                self.assertEqual(status, 1)


if __name__ == "__main__":
    unittest.main()
