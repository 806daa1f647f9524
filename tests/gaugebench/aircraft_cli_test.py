#!/usr/bin/env python3
"""gaugebench run --aircraft: an aircraft folder made here (a panel.cfg written on Windows with two
windows and a virtual cockpit, out of order and in other letter case, its gauges in the panel's
collection folder, in a CAB file and in the simulator's Gauges folder, the sound gauge's line in the middle) runs the
XML demo's scenario; the same run given as --gauge/--gauge-after options writes the same trace; the
panel's listing names what ran, from where, and what did not and why, on stderr and in the report.

Then the rest of the aircraft's tools: an error in a CAB file's gauge placed in the CAB and the file
inside it, another panel picked by the scenario's 'panel' line, `lint --aircraft` and `init
--aircraft` on the same folder, and the example aircraft in examples/.

usage: aircraft_cli_test.py GAUGEBENCH EXAMPLES_FOLDER WORK_FOLDER
"""
import json
import os
import shutil
import subprocess
import sys
import unittest

BENCH, EXAMPLES, WORK = sys.argv[1:4]
SIM = os.path.join(WORK, "sim")
AIRCRAFT = os.path.join(SIM, "SimObjects", "Airplanes", "Test")

PANEL_CFG = "\r\n".join([
    "// The test aircraft's panel",
    "[Window Titles]",
    "Window00=Main panel",
    "[VCockpit01]",
    "gauge00=Shared!Clock, 0,0,10,10",
    "gauge01=fs9gps!gps_500, 0,0,10,10",
    "gauge02=bundle!inside, 0,0,10,10",
    "gauge03=missing!thing, 0,0,10,10",
    "gauge04=broken line",
    "gauge05=junk!thing, 0,0,10,10",
    "[WINDOW01]",
    "Gauge00=TESTGAUGES!Counter, 1,2,3,4",
    "[window00]",
    "size_mm=1024,768",
    "GAUGE01=SoundGauge!Sound, 0,0,1,1, ./Gauges/x.ini ; the sound gauge",
    "gauge00=testgauges!ENGINE_SOUND, 0,0,100,100",
    "",
])

COUNTER = "<Gauge>\n<Update>(L:after_count, number) 1 + (>L:after_count, number)</Update>\n</Gauge>\n"
INSIDE = "<Gauge>\n<Update>(L:cab_count, number) 1 + (>L:cab_count, number)</Update>\n</Gauge>\n"
BROKEN = "<Gauge>\n<Update>\n  (L:a, number) 1 frobnicate (>L:a, number)\n</Update>\n</Gauge>\n"
CLOCK = "<Gauge>\n<Update>(E:ABSOLUTE TIME, seconds) 10 * flr (>L:clock_tenths, number)</Update>\n</Gauge>\n"


def write(path, text, mode="w"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode, newline="") as f:
        f.write(text)
    return path


def run(*args):
    return subprocess.run([BENCH, *args], capture_output=True, text=True, timeout=300)


def scenario_body():
    """The XML demo's scenario without its ini, root and gauge lines, its clicks in the demo's gauge
    (by the name the gauge gives itself) as more than one gauge runs."""
    with open(os.path.join(EXAMPLES, "sound_demo.scn")) as f:
        lines = f.read().splitlines()
    lines = [l + " in SoundDemo" if " click " in l and not l.startswith("#") else l for l in lines]
    return "\n".join(l for l in lines if l.split()[:1] not in (["ini"], ["root"], ["gauge"])) + "\n"


def trace(folder, name, labels):
    with open(os.path.join(WORK, folder, name + ".trace.csv")) as f:
        text = f.read()
    for old, new in labels.items():
        text = text.replace("," + old + "\n", "," + new + "\n")
    return text


def setUpModule():
    """The simulator's folder with the test aircraft, shared by every test."""
    shutil.rmtree(WORK, ignore_errors=True)
    shutil.copytree(os.path.join(EXAMPLES, "Sound"), os.path.join(SIM, "Sound"))
    shutil.copy(os.path.join(EXAMPLES, "qov_xml_sound.ini"), write(os.path.join(SIM, "Gauges", "x.ini"), ""))
    write(os.path.join(AIRCRAFT, "Panel", "panel.CFG"), "\ufeff" + PANEL_CFG)
    shutil.copy(os.path.join(EXAMPLES, "sound_demo.xml"),
                write(os.path.join(AIRCRAFT, "Panel", "TestGauges", "Engine_Sound.XML"), ""))
    write(os.path.join(AIRCRAFT, "Panel", "TestGauges", "counter.xml"), COUNTER)
    # A gauge in a CAB file as aircraft ship them (made by Debian's gcab, compressed), and a file
    # that only starts like one.
    inside = write(os.path.join(WORK, "cab", "INSIDE.XML"), INSIDE)
    os.makedirs(os.path.join(AIRCRAFT, "Panel"), exist_ok=True)
    subprocess.run(["gcab", "-c", "-z", "-n", os.path.join(AIRCRAFT, "Panel", "Bundle.CAB"), inside], check=True)
    write(os.path.join(AIRCRAFT, "Panel", "junk.cab"), "MSCF")
    write(os.path.join(SIM, "Gauges", "shared", "CLOCK.xml"), CLOCK)
    # Another panel of the same aircraft, picked by name: only the sound gauge and a gauge of a CAB
    # file whose script does not compile.
    write(os.path.join(AIRCRAFT, "panel.alt", "panel.cfg"),
          "[Window00]\r\ngauge00=soundgauge!sound, 0,0,1,1, ./Gauges/x.ini\r\ngauge01=broken!clock, 0,0,1,1\r\n")
    broken = write(os.path.join(WORK, "cab", "clock.xml"), BROKEN)
    subprocess.run(["gcab", "-c", "-z", "-n", os.path.join(AIRCRAFT, "panel.alt", "broken.cab"), broken],
                   check=True)
    write(os.path.join(SIM, "Gauges", "fs9gps.dll"), "MZ")
    write(os.path.join(SIM, "aircraft.scn"), "aircraft SimObjects/Airplanes/Test\n" + scenario_body() +
          "at 12s expect after_count > 200\n        expect clock_tenths == 120\n        expect cab_count > 200\n")
    write(os.path.join(SIM, "explicit.scn"), scenario_body() +
          "at 12s expect after_count > 200\n        expect clock_tenths == 120\n        expect cab_count > 200\n")


class Aircraft(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.aircraft = run("run", os.path.join(SIM, "aircraft.scn"), "--out", os.path.join(WORK, "aircraft"))
        panel = os.path.join(AIRCRAFT, "Panel", "TestGauges")
        cls.explicit = run("run", os.path.join(SIM, "explicit.scn"), "--ini", "./Gauges/x.ini", "--out",
                           os.path.join(WORK, "explicit"), "--gauge", os.path.join(panel, "Engine_Sound.XML"),
                           "--gauge-after", os.path.join(panel, "counter.xml"), "--gauge-after",
                           os.path.join(SIM, "Gauges", "shared", "CLOCK.xml"), "--gauge-after",
                           os.path.join(WORK, "cab", "INSIDE.XML"))

    def test_the_aircraft_runs_its_panel_and_passes(self):
        self.assertEqual(self.aircraft.returncode, 0, self.aircraft.stderr)
        self.assertIn("28 of 28 expectations passed", self.aircraft.stdout)
        self.assertEqual(self.explicit.returncode, 0, self.explicit.stderr)

    def test_the_same_gauges_as_options_write_the_same_trace(self):
        panel = os.path.join(AIRCRAFT, "Panel", "TestGauges")
        explicit = trace("explicit", "explicit", {
            os.path.join(panel, "Engine_Sound.XML"): "testgauges!ENGINE_SOUND",
            os.path.join(panel, "counter.xml"): "TESTGAUGES!Counter",
            os.path.join(SIM, "Gauges", "shared", "CLOCK.xml"): "Shared!Clock",
            os.path.join(WORK, "cab", "INSIDE.XML"): "bundle!inside"})
        self.assertIn(",testgauges!ENGINE_SOUND\n", explicit)
        self.assertEqual(trace("aircraft", "aircraft", {}), explicit)

    def test_the_panel_is_listed_in_order_with_what_did_not_run(self):
        err = self.aircraft.stderr
        listing = [l for l in err.splitlines() if "gauge0" in l]
        self.assertEqual([l.split(": ")[1].split("=")[0] for l in listing], [
            "[window00] gauge00", "[window00] gauge01", "[WINDOW01] gauge00", "[VCockpit01] gauge00",
            "[VCockpit01] gauge01", "[VCockpit01] gauge02", "[VCockpit01] gauge03", "[VCockpit01] gauge05"])
        self.assertIn("=testgauges!ENGINE_SOUND: runs before the module", listing[0])
        self.assertIn("the panel folder", listing[0])
        self.assertIn("=SoundGauge!Sound: the sound gauge", listing[1])
        self.assertIn("parameters './Gauges/x.ini'", listing[1])
        self.assertIn("=TESTGAUGES!Counter: runs after the module", listing[2])
        self.assertIn("=Shared!Clock: runs after the module", listing[3])
        self.assertIn("the Gauges folder", listing[3])
        self.assertIn("not run: a DLL gauge (fs9gps.dll)", listing[4])
        self.assertIn("=bundle!inside: runs after the module", listing[5])
        self.assertIn("in a CAB file", listing[5])
        self.assertIn("not run: not found", listing[6])
        self.assertTrue(listing[6].endswith("panel.CFG:8:1)"), listing[6])
        self.assertRegex(listing[7], r"not run: .*junk\.cab: damaged")
        self.assertIn("panel.CFG:9:9: expected COLLECTION!GAUGE (no '!' in 'broken line')", err)
        with open(os.path.join(WORK, "aircraft", "aircraft.report.html")) as f:
            report = f.read()
        self.assertIn("<h2>Panel</h2>", report)
        self.assertIn("junk.cab: ", report)

    def test_an_aircraft_without_a_panel_runs_nothing(self):
        result = run("run", os.path.join(SIM, "explicit.scn"), "--aircraft", os.path.join(SIM, "Sound"),
                     "--out", os.path.join(WORK, "nopanel"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("no panel/panel.cfg in the aircraft folder", result.stderr)
        self.assertFalse(os.path.exists(os.path.join(WORK, "nopanel")))


class AircraftTools(unittest.TestCase):
    """What else reads an aircraft: the scenario's panel line, lint and init; and the example."""

    def test_an_error_in_a_cab_gauge_names_the_cab_and_the_file_inside(self):
        scenario = write(os.path.join(SIM, "alt.scn"), "aircraft SimObjects/Airplanes/Test\npanel alt\nend 1s\n")
        # The gauge runs all the same, as in the simulator; its fault is a finding named by the CAB's member.
        result = run("run", scenario, "--out", os.path.join(WORK, "alt"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("panel.alt", result.stderr)
        self.assertRegex(result.stderr, r"broken\.cab:clock\.xml:3:\d+: finding: .*frobnicate.*\[gauge-script\]")
        # Under --strict it stops the run.
        result = run("run", scenario, "--strict", "--out", os.path.join(WORK, "alt_strict"))
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertRegex(result.stdout, r"STOPPED at 0\.000 s .*broken\.cab:clock\.xml:3:\d+: .*frobnicate")

    def test_a_panel_name_without_an_aircraft_is_refused(self):
        scenario = write(os.path.join(SIM, "lone_panel.scn"), "ini ./Gauges/x.ini\npanel alt\nend 1s\n")
        for args in (["run", scenario], ["run", os.path.join(SIM, "explicit.scn"), "--panel", "alt"]):
            result = run(*args, "--out", os.path.join(WORK, "lone"))
            self.assertEqual(result.returncode, 2, result.stderr)
            self.assertIn("a panel name (--panel, or the scenario's 'panel') goes with an aircraft", result.stderr)

    def test_a_click_by_a_tooltip_finds_the_one_gauge_that_has_it(self):
        body = "aircraft SimObjects/Airplanes/Test\nat 1s click \"Cockpit sound\"\nat 1.2s expect fsx_sound_status == 0\n"
        ok = run("run", write(os.path.join(SIM, "tooltip.scn"), body), "--out", os.path.join(WORK, "tooltip"))
        self.assertEqual(ok.returncode, 0, ok.stderr)
        # An area's number names no gauge: the run is refused, naming the gauges to choose from.
        numbered = run("run", write(os.path.join(SIM, "numbered.scn"), body.replace('"Cockpit sound"', "3")),
                       "--out", os.path.join(WORK, "numbered"))
        self.assertEqual(numbered.returncode, 2)
        self.assertIn("a click in which gauge? Several run (testgauges!ENGINE_SOUND, TESTGAUGES!Counter", numbered.stderr)

    def test_lint_aircraft_lints_the_panels_ini_against_its_gauges(self):
        result = run("lint", "--root", SIM, "--aircraft", AIRCRAFT)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        out = result.stdout
        self.assertIn("Sound gauge [window00] gauge01=SoundGauge!Sound", out)
        self.assertIn("INI ./Gauges/x.ini", out)
        self.assertIn("demo_engine_sound", out)
        # Every XML gauge of the panel, in panel order, the CAB's by the CAB and the file inside.
        gauges = [l.split(":")[0] if "Bundle" not in l else l for l in out.splitlines() if l.startswith("Gauge ")]
        self.assertEqual(len(gauges), 4, out)
        self.assertIn("Bundle.CAB:INSIDE.XML: ", gauges[3])
        self.assertIn("missing!thing does not run: not found", out)
        self.assertRegex(out, r"junk!thing does not run: .*damaged.*\[panel-gauge\]")
        self.assertRegex(out, r"panel\.CFG:9:9: expected COLLECTION!GAUGE .*\[panel-line\]")
        self.assertNotIn("fs9gps!gps_500 does not run", out)
        report = json.loads(run("lint", "--json", "--root", SIM, "--aircraft", AIRCRAFT).stdout)
        self.assertEqual(report["exitCode"], 1)
        self.assertEqual(len(report["soundGauges"]), 1)
        self.assertEqual(report["soundGauges"][0]["report"]["ini"]["path"], "./Gauges/x.ini")
        self.assertIn("panel-gauge", [w["code"] for w in report["soundGauges"][0]["report"]["warnings"]])
        # The other panel: its CAB gauge's fault, placed in the CAB.
        alt = run("lint", "--root", SIM, "--aircraft", AIRCRAFT, "--panel", "alt")
        self.assertRegex(alt.stdout, r"broken\.cab:clock\.xml:3:\d+: ")
        # No panel, or a panel without a sound gauge and no INI given: nothing to lint.
        self.assertEqual(run("lint", "--aircraft", os.path.join(SIM, "Sound")).returncode, 2)

    def test_init_aircraft_writes_a_scenario_that_runs_the_panel(self):
        out = os.path.join(WORK, "init", "start.scn")
        shutil.rmtree(os.path.dirname(out), ignore_errors=True)
        result = run("init", "--root", SIM, "--aircraft", AIRCRAFT, "-o", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out) as f:
            text = f.read()
        self.assertIn("aircraft ../sim/SimObjects/Airplanes/Test\n", text)
        self.assertNotIn("\nini ", text)  # the sound gauge line's parameters are the INI
        # A line per A: variable the panel's gauges read, at a stated default in the gauge's unit.
        self.assertIn("set A:GENERAL ENG COMBUSTION:1 0 bool", text)
        self.assertIn("set A:GEAR TOTAL PCT EXTENDED 0 percent", text)
        # Then the gauges' comparisons both ways: the gear below, at, between and above 0 and 100 %, and
        # the starter's area clicked in its gauge.
        for value in ("-1", "50", "100", "101"):
            self.assertIn("set A:GEAR TOTAL PCT EXTENDED " + value + " percent", text)
        self.assertIn("click 1 LeftSingle in testgauges!ENGINE_SOUND", text)
        self.assertRegex(result.stdout, r"comparisons with a constant, ([1-9]\d*) of the \1 of variables it sets are "
                                        r"taken both ways")
        # Slots the panel's gauges command are left to them; this one writes it inside an if{ only.
        self.assertIn("Slot 0 (demo_engine_sound) is left out: the panel's gauge testgauges!ENGINE_SOUND writes its "
                      "variable when a condition of its script holds (inside an if{", text)
        ran = run("run", out, "--out", os.path.join(WORK, "init"))
        self.assertEqual(ran.returncode, 0, ran.stdout + ran.stderr)
        self.assertNotIn("read before", ran.stderr)

    def test_init_names_a_relative_aircraft_from_the_scenarios_folder(self):
        # The aircraft given relative to the current folder, the scenario written elsewhere: the
        # scenario's aircraft line is relative to the scenario, so that it runs from anywhere.
        out = os.path.join(WORK, "init-relative", "deeper", "start.scn")
        shutil.rmtree(os.path.join(WORK, "init-relative"), ignore_errors=True)
        result = subprocess.run([BENCH, "init", "--aircraft", os.path.join("SimObjects", "Airplanes", "Test"), "-o",
                                 out], cwd=SIM, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out) as f:
            self.assertIn("aircraft ../../sim/SimObjects/Airplanes/Test\n", f.read())
        ran = run("run", out, "--out", os.path.dirname(out))
        self.assertEqual(ran.returncode, 0, ran.stdout + ran.stderr)

    def test_the_example_aircraft_runs(self):
        result = run("run", "--json", os.path.join(EXAMPLES, "aircraft_demo.scn"), "--out", os.path.join(WORK, "example"))
        self.assertEqual(result.returncode, 0, result.stderr)
        summary = json.loads(result.stdout)
        self.assertEqual(summary["result"], "passed")
        self.assertEqual(summary["expectations"]["failed"], 0)
        self.assertEqual(len(summary["panel"]), 4, summary["panel"])
        self.assertIn("SoundDemo!engine_sounds: runs before the module", summary["panel"][1])
        self.assertIn("SoundDemo!stall_horn: runs after the module", summary["panel"][3])

    def test_the_example_aircraft_flies_the_whole_flight(self):
        # Every sound in its phase of the shipped flight, which moves the aircraft by key events alone.
        result = run("run", "--json", os.path.join(EXAMPLES, "aircraft_flight.scn"), "--out",
                     os.path.join(WORK, "flight"))
        self.assertEqual(result.returncode, 0, result.stderr)
        summary = json.loads(result.stdout)
        self.assertEqual(summary["result"], "passed")
        self.assertEqual(summary["expectations"]["failed"], 0)
        self.assertGreaterEqual(summary["expectations"]["passed"], 20)
        self.assertNotIn("does not model this event", result.stderr)
        self.assertEqual(len(summary["coverage"]["gauges"]), 2)

    def test_init_flight_writes_a_starter_that_plays_the_flight(self):
        folder = os.path.join(WORK, "init-flight")
        shutil.rmtree(folder, ignore_errors=True)
        out = os.path.join(folder, "start.scn")
        aircraft = os.path.join(EXAMPLES, "SimObjects", "Airplanes", "SoundDemo")
        result = subprocess.run([BENCH, "init", "--aircraft", aircraft, "--flight", "-o", out], cwd=EXAMPLES,
                                capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out) as f:
            self.assertIn("at 0s include flight.scn\n", f.read())
        with open(os.path.join(folder, "flight.scn")) as f, open(os.path.join(EXAMPLES, "flight.scn")) as shipped:
            self.assertEqual(f.read(), shipped.read())
        ran = run("run", "--json", out, "--out", folder)
        self.assertEqual(ran.returncode, 0, ran.stderr)
        self.assertEqual(json.loads(ran.stdout)["updates"], 405 * 18)
        # Without -o there is nowhere to put flight.scn: refused, nothing written.
        refused = subprocess.run([BENCH, "init", "--aircraft", aircraft, "--flight"], cwd=EXAMPLES,
                                 capture_output=True, text=True, timeout=300)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("give the starter's path with -o FILE", refused.stderr)
        # A starter named flight.scn would be replaced by the flight, which would include itself: refused,
        # whatever the case of its name, and the flight written before stays as it was.
        for name in ("flight.scn", "FLIGHT.SCN"):
            refused = subprocess.run([BENCH, "init", "--aircraft", aircraft, "--flight", "--force", "-o",
                                      os.path.join(folder, name)], cwd=EXAMPLES, capture_output=True, text=True,
                                     timeout=300)
            self.assertNotEqual(refused.returncode, 0, name)
            self.assertIn("give the starter another name", refused.stderr)
        with open(os.path.join(folder, "flight.scn")) as f, open(os.path.join(EXAMPLES, "flight.scn")) as shipped:
            self.assertEqual(f.read(), shipped.read())

    def test_the_starter_scenario_of_the_example_aircraft_takes_its_branches(self):
        # The figure the README gives: init's sweeps and clicks take every branch of the example's gauges.
        folder = os.path.join(WORK, "example-init")
        shutil.rmtree(folder, ignore_errors=True)
        out = os.path.join(folder, "start.scn")
        aircraft = os.path.join(EXAMPLES, "SimObjects", "Airplanes", "SoundDemo")
        result = subprocess.run([BENCH, "init", "--aircraft", aircraft, "-o", out], cwd=EXAMPLES,
                                capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        ran = run("run", "--json", out, "--out", folder)
        self.assertEqual(ran.returncode, 0, ran.stderr)
        gauges = json.loads(ran.stdout)["coverage"]["gauges"]
        self.assertEqual(len(gauges), 2)
        taken = sum(g["branchesTaken"] for g in gauges)
        count = sum(g["branchCount"] for g in gauges)
        self.assertEqual((taken, count), (16, 16))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
