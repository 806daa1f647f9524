#!/usr/bin/env python3
"""The gaugebench program with XML gauges and the lint, as an author uses them: the XML demo of
examples/ passes, a gauge given with --gauge runs, a script error stops the run naming the gauge
file's line and column (and a late one leaves every output saying the run stopped), a click of a kind
the area lacks and reads before set are noted, and the lint's exit codes, text and JSON on the examples
and a broken INI.

usage: xml_cli_test.py GAUGEBENCH EXAMPLES_FOLDER WORK_FOLDER
"""
import json
import os
import shutil
import subprocess
import sys
import unittest

BENCH, EXAMPLES, WORK = sys.argv[1:4]


def run(*args):
    return subprocess.run([BENCH, *args], capture_output=True, text=True, timeout=300)


def write(name, text):
    path = os.path.join(WORK, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    return path


class XmlCli(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)

    def test_the_xml_demo_passes_and_names_its_gauge_in_the_trace(self):
        result = run("run", os.path.join(EXAMPLES, "sound_demo.scn"), "--out", os.path.join(WORK, "demo"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("25 of 25 expectations passed", result.stdout)
        with open(os.path.join(WORK, "demo", "sound_demo.trace.csv")) as f:
            trace = f.read()
        self.assertIn(",demo_engine_sound,0,-2002,sound_demo.xml\n", trace)
        self.assertIn(",K:SOUND_TOGGLE,,0,sound_demo.xml\n", trace)

    def test_a_gauge_on_the_command_line_runs_before_the_module(self):
        scenario = write("cmdline.scn", "ini ./qov_xml_sound.ini\nroot " + EXAMPLES + "\n"
                         "at 1s set A:GENERAL ENG COMBUSTION:1 1\nat 1.5s expect demo_engine_sound == -2002\n"
                         "expect slot demo_engine_sound audible\n")
        result = run("run", scenario, "--gauge", os.path.join(EXAMPLES, "sound_demo.xml"), "--out",
                     os.path.join(WORK, "cmdline"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("2 of 2 expectations passed", result.stdout)
        # Without the gauge nothing writes the engine's variable.
        result = run("run", scenario, "--out", os.path.join(WORK, "nogauge"))
        self.assertEqual(result.returncode, 1, result.stderr)

    def test_a_script_error_is_a_finding_with_the_gauge_files_place(self):
        gauge = write("broken.xml", "<Gauge>\n<Update>\n  (A:GEAR POSITION, enum) 1 > if{ 1 (>L:x) + }\n"
                                    "</Update>\n</Gauge>\n")
        scenario = write("broken.scn", "ini ./qov_xml_sound.ini\nroot " + EXAMPLES + "\ngauge broken.xml\n"
                         "at 1s set A:GEAR POSITION 2\nend 2s\n")
        result = run("run", scenario, "--out", os.path.join(WORK, "broken"))
        self.assertEqual(result.returncode, 0, result.stderr)
        place = ("broken.xml:3:44: finding: stack underflow: needs 2 values, the stack holds 0 (the missing ones "
                 "read 0) (token '+') [in Update] [gauge-stack] (first at 1.000 s, update 18, 18 times)")
        # One line for the place, not one per update.
        self.assertEqual([line for line in result.stderr.splitlines() if "finding:" in line], [place])
        self.assertTrue(os.path.exists(gauge))
        result = run("run", scenario, "--strict", "--out", os.path.join(WORK, "broken_strict"))
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("STOPPED at 1.000 s (update 18)", result.stdout)

    def test_a_construct_many_gauges_repeat_is_one_warning_with_its_places(self):
        for name in ("fail_a.xml", "fail_b.xml"):
            write(name, "<Gauge>\n<Failures><Fail>x</Fail></Failures>\n<Keys/>\n</Gauge>\n")
        write("fail_c.xml", "<Gauge>\n  <Failures/>\n</Gauge>\n")
        scenario = write("fails.scn", "ini ./qov_xml_sound.ini\nroot " + EXAMPLES + "\ngauge fail_a.xml\n"
                         "gauge fail_b.xml\ngauge fail_c.xml\nend 1s\n")
        result = run("run", scenario, "--out", os.path.join(WORK, "fails"))
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stderr.splitlines()
        head = "gaugebench: warning: <Failures> is not run by the bench (token 'Failures') (at 3 places)"
        self.assertIn(head, lines)
        at = lines.index(head)
        self.assertEqual([line.strip() for line in lines[at + 1:at + 4]],
                         ["fail_a.xml:2:2", "fail_b.xml:2:2", "fail_c.xml:2:4"])
        self.assertIn("gaugebench: warning: <Keys> is not run by the bench (token 'Keys') (at 2 places)", lines)
        self.assertEqual(sum("Failures" in line for line in lines), 1, result.stderr)
        with open(os.path.join(WORK, "fails", "fails.report.html")) as f:
            report = f.read()
        self.assertIn("(at 3 places)</summary><div>fail_a.xml:2:2</div>", report)

    def test_a_late_script_error_stops_the_run_and_every_output_says_so(self):
        write("late.xml", "<Gauge><Update>\n  (E:ABSOLUTE TIME, seconds) 2 >= if{ 1 0 / (>L:boom) }\n"
                                  "</Update></Gauge>\n")
        scenario = write("late.scn", "ini ./qov_xml_sound.ini\nroot " + EXAMPLES + "\ngauge late.xml\n"
                         "at 1s expect slot demo_engine_sound silent\nat 3s expect slot demo_engine_sound silent\n"
                         "end 4s\n")
        # Without --strict the run goes on past the fault, with a finding in every output.
        result = run("run", scenario, "--json", "--out", os.path.join(WORK, "late_findings"))
        self.assertEqual(result.returncode, 0, result.stderr)
        summary = json.loads(result.stdout)
        self.assertEqual(summary["result"], "passed")
        self.assertEqual(summary["findings"], [{
            "code": "gauge-divide", "place": "late.xml:2:43",
            "message": "division by zero (it gives 0) (token '/') [in Update]", "update": 36, "seconds": 2.0,
            "count": 36, "atLoad": False}])
        with open(os.path.join(WORK, "late_findings", "late.report.html")) as f:
            report = f.read()
        self.assertIn("<h2>Findings</h2>", report)
        self.assertIn("<td>late.xml:2:43</td><td>gauge-divide</td>", report)
        with open(os.path.join(WORK, "late_findings", "late.timeline.svg")) as f:
            self.assertIn('<line class="finding"', f.read())

        # Under --strict the first fault stops the run.
        place = ("late.xml:2:43: division by zero (it gives 0) (token '/') [in Update] [gauge-divide] "
                 "(--strict)")  # the gauge as the scenario names it
        result = run("run", scenario, "--strict", "--out", os.path.join(WORK, "late"))
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("late.scn: STOPPED at 2.000 s (update 36) of 4.000 s: " + place, result.stdout)
        self.assertIn("1 of 2 expectations passed, 0 failed, 1 not reached", result.stdout)
        self.assertIn(scenario + ":5: expectation not reached at 3.000 s (update 54): expected slot "
                      "demo_engine_sound silent, but the run stopped before", result.stderr)
        with open(os.path.join(WORK, "late", "late.report.html")) as f:
            report = f.read()
        self.assertIn('<dd class="fail stopped">the run stopped at 2.000 s (update 36) of 4.000 s: ' + place.replace("'", "&#39;"), report)
        self.assertIn('<tr class="notreached"><td>5</td><td>3.000</td>', report)
        self.assertNotIn("every expectation passed", report)
        result = run("run", scenario, "--json", "--strict", "--out", os.path.join(WORK, "late_json"))
        self.assertEqual(result.returncode, 2, result.stderr)
        summary = json.loads(result.stdout)
        self.assertEqual(summary["result"], "stopped")
        self.assertEqual(summary["stopped"], {"update": 36, "seconds": 2.0, "message": place})
        self.assertEqual([r["verdict"] for r in summary["results"]], ["passed", "notReached"])
        self.assertEqual(summary["results"][1]["slot"], 0)
        self.assertEqual(summary["files"]["report"], os.path.join(WORK, "late_json", "late.report.html"))

    def test_a_click_of_a_missing_kind_and_unset_reads_are_one_note_each(self):
        write("notes.xml", "<Gauge><Update>(A:GEAR POSITION, enum) (A:FLAPS HANDLE INDEX, number) + (>L:x)</Update>"
                           "<Mouse><Click Kind=\"LeftSingle\">1 (>L:clicked)</Click></Mouse></Gauge>\n")
        scenario = write("notes.scn", "ini ./qov_xml_sound.ini\nroot " + EXAMPLES + "\ngauge notes.xml\n"
                         "at 0 set clicked 0\nat 1s click 1 RightSingle\nat 1.5s expect clicked == 0\n")
        result = run("run", scenario, "--out", os.path.join(WORK, "notes"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("1 of 1 expectations passed", result.stdout)
        warnings = [line for line in result.stderr.splitlines() if "warning:" in line]
        self.assertEqual(warnings, [
            "gaugebench: warning: " + scenario + ":5:7: click 1 RightSingle: notes.xml: mouse area 1 has no "
            "RightSingle click; it did nothing",
            "gaugebench: warning: gauges read A:FLAPS HANDLE INDEX, A:GEAR POSITION before the scenario set them "
            "('set NAME VALUE UNIT'): they read 0"])

    def test_lint_of_the_examples_is_clean_and_its_json_parses(self):
        result = run("lint", "--root", EXAMPLES, "./qov_xml_sound.ini", os.path.join(EXAMPLES, "sound_demo.xml"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("4 slots (MaxSounds read as '4')", result.stdout)
        self.assertIn("Clean.", result.stdout)
        report = json.loads(run("lint", "--json", "--root", EXAMPLES, "./qov_xml_sound.ini").stdout)
        self.assertEqual(report["slotCount"], 4)
        self.assertEqual([s["variable"] for s in report["slots"]],
                         ["demo_engine_sound", "demo_click_sound", "demo_horn_sound", "demo_gear_sound"])
        self.assertEqual(report["exitCode"], 0)

    def test_a_latin1_gauge_names_its_variables_in_utf8(self):
        # A gauge saved by a Windows tool in ISO-8859-1, writing a variable with an accented name.
        path = os.path.join(WORK, "latin1.xml")
        with open(path, "wb") as f:
            f.write(b'<?xml version="1.0" encoding="ISO-8859-1"?>\n<Gauge Name="Temp\xe9rature">'
                    b'<Update>(A:AMBIENT TEMPERATURE, celsius) (>L:temp\xe9rature)</Update></Gauge>\n')
        scenario = write("latin1.scn", "ini ./qov_xml_sound.ini\nroot " + EXAMPLES + "\ngauge latin1.xml\n"
                         "at 0.5s set A:AMBIENT TEMPERATURE 59 fahrenheit\nend 1s\n")
        result = run("run", scenario, "--out", os.path.join(WORK, "latin1"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(os.path.join(WORK, "latin1", "latin1.trace.csv"), "rb") as f:
            trace = f.read().decode("utf-8")  # fails on bytes that are not UTF-8
        self.assertIn(",temp\u00e9rature,0,15,latin1.xml\n", trace)
        report = subprocess.run([BENCH, "lint", "--json", "--root", EXAMPLES, "./qov_xml_sound.ini", path],
                                capture_output=True, timeout=300)
        gauges = json.loads(report.stdout.decode("utf-8"))["gauges"]
        self.assertEqual(gauges[0]["name"], "Temp\u00e9rature")

    def test_lint_exit_codes(self):
        write("sim/Gauges/bad.ini", "[Config]\nMaxSounds=2\n[Sounds]\nSound1=x.wav\n")
        result = run("lint", "--root", os.path.join(WORK, "sim"), "Gauges\\BAD.ini")
        self.assertEqual(result.returncode, 1)
        self.assertIn("Sound1 has a one-digit index", result.stdout)
        self.assertEqual(run("lint", "--root", os.path.join(WORK, "sim"), "./Gauges/none.ini").returncode, 2)
        self.assertEqual(run("lint").returncode, 2)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
