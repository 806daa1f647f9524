#!/usr/bin/env python3
"""The gaugebench program as an author uses it: the demo passes and writes its four outputs, two runs
give the same mix byte for byte, a bad scenario runs nothing and names file, line and column, a failed
expectation gives exit status 1 and names its line, --live without a sound card says so in the bench's
own words, and a run refused before it starts leaves no files behind.

usage: cli_test.py GAUGEBENCH DEMO_SCENARIO WORK_FOLDER
"""
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import unittest
import wave

BENCH, DEMO, WORK = sys.argv[1:4]


def run(*args, env=None):
    full_env = dict(os.environ)
    full_env.update(env or {})
    return subprocess.run([BENCH, *args], capture_output=True, text=True, env=full_env, timeout=300)


def write_tone(path, amplitude, seconds=1.0, rate=44100, hz=441):
    """A mono 16-bit sine of whole cycles: a clean loop."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = int(rate * seconds)
        w.writeframes(struct.pack("<%dh" % frames, *(round(amplitude * 32767 * math.sin(2 * math.pi * hz * i / rate))
                                                     for i in range(frames))))


def write(name, text):
    path = os.path.join(WORK, name)
    with open(path, "w") as f:
        f.write(text)
    return path


class Cli(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)

    def test_demo_passes_and_writes_its_outputs_the_same_every_run(self):
        first = run("run", DEMO, "--out", os.path.join(WORK, "a"))
        self.assertEqual(first.returncode, 0, first.stderr)
        for suffix in (".wav", ".trace.csv", ".timeline.svg", ".report.html"):
            path = os.path.join(WORK, "a", "demo" + suffix)
            self.assertTrue(os.path.getsize(path) > 0, path)
            self.assertIn(path, first.stdout)
        self.assertIn("28 of 28 expectations passed", first.stdout)
        second = run("run", DEMO, "--out", os.path.join(WORK, "b"), "--name", "again")
        self.assertEqual(second.returncode, 0, second.stderr)
        for a, b in ((".wav", ".wav"), (".trace.csv", ".trace.csv")):
            with open(os.path.join(WORK, "a", "demo" + a), "rb") as f1, \
                 open(os.path.join(WORK, "b", "again" + b), "rb") as f2:
                self.assertTrue(f1.read() == f2.read(), a)

    def test_a_bad_scenario_runs_nothing_and_names_its_place(self):
        bad = write("bad.scn", "at 1s set v 1\nat 2s fly high\nat 3s set v\n")
        result = run("run", bad, "--out", os.path.join(WORK, "bad"))
        self.assertEqual(result.returncode, 2)
        self.assertIn(bad + ":2:7: unknown command 'fly'", result.stderr)
        self.assertIn(bad + ":3:12: missing value to set", result.stderr)
        self.assertIn("nothing was run", result.stderr)
        self.assertFalse(os.path.exists(os.path.join(WORK, "bad", "bad.wav")))
        self.assertEqual(run("check", bad).returncode, 2)

    def test_a_failed_expectation_names_its_line_expected_and_found(self):
        fail = write("fail.scn", "ini " + os.path.join(os.path.dirname(DEMO), "Gauges", "Demo_Sound.ini") +
                     "\nroot " + os.path.dirname(DEMO) + "\nat 1s set demo_engine 2\n"
                     "at 2s expect demo_engine == 1\nexpect slot demo_horn audible\n")
        result = run("run", fail, "--out", os.path.join(WORK, "fail"))
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(fail + ":4: expectation failed at 2.000 s (update 36): expected demo_engine == 1, "
                      "found demo_engine = 2", result.stderr)
        self.assertIn(fail + ":5: expectation failed", result.stderr)
        self.assertIn("0 of 2 expectations passed", result.stdout)

    def test_a_scenario_written_on_windows_runs_unchanged(self):
        # A UTF-8 mark, CRLF line ends, backslashes and other letter case than the files on disk.
        root = os.path.relpath(os.path.dirname(DEMO), WORK).replace("/", "\\")
        path = os.path.join(WORK, "windows.scn")
        with open(path, "wb") as f:
            f.write(("\ufeffini .\\GAUGES\\Demo_Sound.INI\r\nroot " + root + "\r\n"
                     "at 0 set demo_horn 1\r\nat 0.2s expect slot demo_horn audible\r\n").encode("utf-8"))
        result = run("run", path, "--out", os.path.join(WORK, "windows"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("1 of 1 expectations passed", result.stdout)

    def test_one_path_rule_from_any_folder(self):
        # An aircraft's folder as a simulator's folder: the INI, its sounds and a gauge; scenarios in it
        # and in a subfolder, with either separator, run the same from wherever the bench starts.
        sim = os.path.join(WORK, "paths", "My Sim")
        shutil.rmtree(os.path.dirname(sim), ignore_errors=True)
        demo = os.path.dirname(DEMO)
        shutil.copytree(os.path.join(demo, "Gauges"), os.path.join(sim, "Gauges"))
        shutil.copytree(os.path.join(demo, "Sound"), os.path.join(sim, "Sound"))
        os.makedirs(os.path.join(sim, "panel"))
        os.makedirs(os.path.join(sim, "tests"))
        with open(os.path.join(sim, "panel", "logic.xml"), "w") as f:
            f.write("<Gauge><Update>(L:trigger) 1 == if{ 1 (>L:demo_horn) 0 (>L:trigger) }</Update></Gauge>\n")
        body = "at 0 set trigger 1\nat 0.2s expect slot demo_horn audible\n"
        scenarios = {
            "no root, backslashes": ("flight.scn", "ini .\\Gauges\\Demo_Sound.ini\ngauge panel\\logic.xml\n"),
            "no root, slashes": ("flight2.scn", "ini ./Gauges/Demo_Sound.ini\ngauge panel/logic.xml\n"),
            "root above, backslashes": ("tests/a.scn", "ini .\\Gauges\\Demo_Sound.ini\nroot ..\n"
                                        "gauge ..\\panel\\logic.xml\n"),
            "root above, slashes": ("tests/b.scn", "ini ./Gauges/Demo_Sound.ini\nroot ../\ngauge ../panel/logic.xml\n"),
        }
        for label, (name, head) in scenarios.items():
            path = os.path.join(sim, name)
            with open(path, "w") as f:
                f.write(head + body)
            for cwd in (sim, os.path.join(sim, "tests"), WORK, os.path.dirname(WORK)):
                with self.subTest(label, cwd=cwd):
                    result = subprocess.run([BENCH, "run", os.path.relpath(path, cwd), "--out",
                                             os.path.join(WORK, "paths", "out")], cwd=cwd,
                                            capture_output=True, text=True, timeout=300)
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertIn("1 of 1 expectations passed", result.stdout)
                    self.assertNotIn("warning", result.stderr)

    def test_what_the_module_will_not_find_is_said_at_the_scenario_line(self):
        folder = os.path.join(WORK, "unfound")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "flight.scn")
        with open(path, "w") as f:
            f.write("ini ./Gauges/Missing.ini\nat 0 set demo_horn 1\nat 0.2s expect demo_horn == 1\n")
        result = run("run", path, "--out", os.path.join(folder, "out"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stderr.startswith("gaugebench: warning: the INI file './Gauges/Missing.ini' is not in "
                                                 "the simulator's folder"), result.stderr)
        self.assertIn("the module runs with 100 slots of default names and sounds", result.stderr)
        with open(os.path.join(folder, "out", "flight.report.html")) as f:
            self.assertIn("the module runs with 100 slots of default names and sounds", f.read())

        with open(path, "w") as f:
            f.write("ini ./Gauges/Missing.ini\nat 0.2s expect slot demo_horn audible\n")
        result = run("run", path, "--out", os.path.join(folder, "out2"))
        self.assertEqual(result.returncode, 2)
        self.assertIn(path + ":2:21: no slot 'demo_horn' in ./Gauges/Missing.ini (100 slots, of defaults: the "
                      "module does not find that file)", result.stderr)

        with open(path, "w") as f:
            f.write("ini ./Gauges/Missing.ini\n\ngauge   panel\\nope.xml\n")
        result = run("run", path, "--out", os.path.join(folder, "out3"))
        self.assertEqual(result.returncode, 2)
        self.assertIn(path + ":3:9: cannot open the gauge file panel\\nope.xml", result.stderr)

    def test_loops_that_clip_the_mix_together_are_one_finding_with_each_stretch(self):
        # Two loops, each well within full scale alone, sound together twice: each time the mix clips,
        # and the two stretches, heard with the same slots, are one finding on stderr with both places.
        folder = os.path.join(WORK, "mixclip")
        os.makedirs(os.path.join(folder, "Sound"), exist_ok=True)
        for name in ("a", "b"):
            write_tone(os.path.join(folder, "Sound", name + ".wav"), 0.8)
        with open(os.path.join(folder, "loud.ini"), "w") as f:
            f.write("[Config]\nMaxSounds=2\n[Sounds]\nSound00=./Sound/a.wav\nSound01=./Sound/b.wav\n"
                    "[LVars]\nLvar00=snd_a\nLvar01=snd_b\n")
        path = os.path.join(folder, "loud.scn")
        with open(path, "w") as f:
            f.write("ini ./loud.ini\nat 0 set snd_a 2\nat 1s set snd_b 2\nat 2s set snd_b 0\n"
                    "at 3s set snd_b 2\nat 3.5s set snd_b 0\nend 4s\n")
        result = run("run", path, "--json", "--out", os.path.join(folder, "out"))
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stderr.splitlines()
        head = [i for i, line in enumerate(lines) if "[mix-clipped]" in line]
        self.assertEqual(len(head), 1, result.stderr)
        self.assertRegex(lines[head[0]], r"^gaugebench: finding: the mix reached full scale with snd_a and snd_b "
                                         r"sounding: .* \[mix-clipped\] \(at 2 places\)$")
        self.assertRegex(lines[head[0] + 1], r"^  mix 1\.\d+ s to 2\.\d+ s \(1\.\d+ s\) \(first at 1\.\d+ s, "
                                             r"update 1\d, \d+ times\)$")
        self.assertRegex(lines[head[0] + 2], r"^  mix 3\.\d+ s to 3\.\d+ s \(0\.\d+ s\) ")
        summary = json.loads(result.stdout)
        clipped = [f for f in summary["findings"] if f["code"] == "mix-clipped"]
        self.assertEqual([f["update"] for f in clipped], [round(c["from"] * 18) for c in summary["sound"]["clipped"]])
        self.assertEqual([f["count"] for f in clipped], [c["samples"] for c in summary["sound"]["clipped"]])
        with open(os.path.join(folder, "out", "loud.report.html")) as f:
            self.assertIn("<td>mix-clipped</td>", f.read())

    def test_live_without_a_sound_card_says_so(self):
        # An empty ALSA configuration has no default device, whatever the machine has.
        empty = write("empty.conf", "")
        result = run("run", DEMO, "--live", "--out", os.path.join(WORK, "live"), env={"ALSA_CONFIG_PATH": empty})
        self.assertEqual(result.returncode, 2)
        self.assertRegex(result.stderr, r"no sound card to play on|built without a sound library")
        # The bench's own lines only: ALSA's messages are silenced.
        for line in result.stderr.splitlines():
            self.assertTrue(line.startswith("gaugebench: "), result.stderr)

    def test_a_refused_run_leaves_no_files_behind(self):
        missing = os.path.join(WORK, "no_such_module.so")
        fresh = os.path.join(WORK, "refused", "fresh")
        result = run("run", DEMO, "--module", missing, "--out", fresh)
        self.assertEqual(result.returncode, 2)
        self.assertIn("nothing was run", result.stderr)
        self.assertFalse(os.path.exists(fresh))
        existing = os.path.join(WORK, "refused", "existing")
        os.makedirs(existing)
        self.assertEqual(run("run", DEMO, "--module", missing, "--out", existing).returncode, 2)
        self.assertEqual(os.listdir(existing), [])

    def test_usage_mistakes(self):
        self.assertEqual(run().returncode, 2)
        self.assertEqual(run("fly").returncode, 2)
        self.assertIn("--out: 1 required", run("run", DEMO, "--out").stderr)
        self.assertIn("cannot read", run("run", os.path.join(WORK, "missing.scn")).stderr)
        self.assertEqual(run("watch", DEMO, "--max-runs", "0").returncode, 2)
        checked = run("check", DEMO)
        self.assertEqual(checked.returncode, 0, checked.stderr)
        self.assertIn("expectations, 14.000 s", checked.stdout)

    def test_each_command_has_its_help_and_refuses_a_bad_option(self):
        # command: an option only its help names
        commands = {"run": "--json", "watch": "--max-runs", "check": "SCENARIO", "init": "--force",
                    "lint": "--aircraft"}
        for command, option in commands.items():
            with self.subTest(command=command):
                helped = run(command, "--help")
                self.assertEqual(helped.returncode, 0, helped.stderr)
                self.assertIn("Usage: gaugebench " + command, helped.stdout)
                self.assertIn(option, helped.stdout)
                refused = run(command, "--frobnicate", "x")
                self.assertEqual(refused.returncode, 2)
                self.assertIn("--frobnicate", refused.stderr)
                self.assertIn("--help", refused.stderr)
                self.assertEqual(refused.stdout, "")
        top = run("--help")
        self.assertEqual(top.returncode, 0)
        for command in commands:
            self.assertIn(command, top.stdout)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
