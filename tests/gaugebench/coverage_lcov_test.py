#!/usr/bin/env python3
"""run --coverage as an author uses it with Debian's lcov: the XML demo's tracefile names the gauge
file with its own lines and branches, genhtml renders it and the example aircraft's, also with its
gauges packed in a CAB file (with no option: each member's text is written beside the tracefile), and
two runs of the same gauge merge with lcov -a into the sums of their counts.

usage: coverage_lcov_test.py GAUGEBENCH EXAMPLES_FOLDER WORK_FOLDER
"""
import json
import os
import shutil
import subprocess
import sys
import unittest

BENCH, EXAMPLES, WORK = sys.argv[1:4]
# lcov 1.x leaves branches out of what it writes unless told to keep them.
BRANCHES = ["--rc", "lcov_branch_coverage=1"]


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=300)


def records(path):
    """Per source file: its DA counts by line and its BRDA counts by (line, block, branch), summed over
    the file's records (lcov keeps one per test name)."""
    files = {}
    current = None
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("SF:"):
                current = files.setdefault(line[3:], {"DA": {}, "BRDA": {}})
            elif line.startswith("DA:"):
                number, count = line[3:].split(",")[:2]
                current["DA"][int(number)] = current["DA"].get(int(number), 0) + int(count)
            elif line.startswith("BRDA:"):
                number, block, branch, taken = line[5:].split(",")
                where = (int(number), int(block), int(branch))
                current["BRDA"][where] = current["BRDA"].get(where, 0) + (0 if taken == "-" else int(taken))
    return files


class CoverageLcov(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        if shutil.which("lcov") is None or shutil.which("genhtml") is None:
            raise RuntimeError("lcov and genhtml are needed (Debian's lcov: scripts/install-deps.sh installs it)")
        cls.demo = os.path.join(WORK, "demo.info")
        result = run(BENCH, "run", os.path.join(EXAMPLES, "sound_demo.scn"), "--out", os.path.join(WORK, "demo"),
                     "--coverage", cls.demo)
        assert result.returncode == 0, result.stdout + result.stderr
        cls.gauge = os.path.realpath(os.path.join(EXAMPLES, "sound_demo.xml"))

    def test_the_tracefile_names_the_gauge_with_its_lines_and_branches(self):
        files = records(self.demo)
        paths = {os.path.realpath(p): p for p in files}
        self.assertIn(self.gauge, paths)
        demo = files[paths[self.gauge]]
        self.assertTrue(demo["DA"])
        self.assertTrue(demo["BRDA"])
        self.assertTrue(any(count > 0 for count in demo["DA"].values()))
        with open(self.gauge) as f:
            lines = f.read().splitlines()
        self.assertTrue(all(1 <= number <= len(lines) for number in demo["DA"]))

    def test_genhtml_renders_the_demo_and_the_example_aircraft(self):
        aircraft = os.path.join(WORK, "aircraft.info")
        result = run(BENCH, "run", os.path.join(EXAMPLES, "aircraft_demo.scn"), "--out",
                     os.path.join(WORK, "aircraft"), "--coverage", aircraft)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for name, info in (("demo", self.demo), ("aircraft", aircraft)):
            html = os.path.join(WORK, "html-" + name)
            result = run("genhtml", *BRANCHES, "-o", html, info)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertTrue(os.path.isfile(os.path.join(html, "index.html")))

    def test_plain_genhtml_renders_an_aircraft_whose_gauges_come_in_a_cab_file(self):
        if shutil.which("gcab") is None:
            raise RuntimeError("gcab is needed to pack the example aircraft's gauges")
        copy = os.path.join(WORK, "cab")
        shutil.copytree(EXAMPLES, copy)
        panel = os.path.join(copy, "SimObjects", "Airplanes", "SoundDemo", "panel")
        folder = os.path.join(panel, "SoundDemo")
        members = {}
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                members[name] = f.read()
        # A name with a blank, as real panels' members have.
        members["engine sounds.xml"] = members.pop("engine_sounds.xml")
        os.rename(os.path.join(folder, "engine_sounds.xml"), os.path.join(folder, "engine sounds.xml"))
        with open(os.path.join(panel, "panel.cfg")) as f:
            cfg = f.read().replace("SoundDemo!engine_sounds", "SoundDemo!engine sounds")
        with open(os.path.join(panel, "panel.cfg"), "w") as f:
            f.write(cfg)
        files = [os.path.join(folder, name) for name in sorted(os.listdir(folder))]
        packed = run("gcab", "-c", "-z", "-n", os.path.join(panel, "SoundDemo.CAB"), *files)
        self.assertEqual(packed.returncode, 0, packed.stderr)
        shutil.rmtree(folder)

        info = os.path.join(WORK, "cab.info")
        result = run(BENCH, "run", os.path.join(copy, "aircraft_demo.scn"), "--json", "--out",
                     os.path.join(WORK, "cab-out"), "--coverage", info)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        html = os.path.join(WORK, "html-cab")
        rendered = run("genhtml", "-o", html, info)
        self.assertEqual(rendered.returncode, 0, rendered.stdout + rendered.stderr)
        # Each SF: names a copy of its member's text beside the tracefile, whose lines the counts fit.
        traced = records(info)
        self.assertEqual(sorted(os.path.basename(p) for p in traced), sorted(members))
        for path, counts in traced.items():
            self.assertTrue(path.startswith(info + ".sources" + os.sep), path)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            self.assertEqual(text.splitlines(), members[os.path.basename(path)].splitlines(), path)
            self.assertTrue(all(1 <= n <= len(text.splitlines()) for n in counts["DA"]), path)
        # The report's coverage (as the JSON gives it) and genhtml's pages count the same lines hit.
        summary = json.loads(result.stdout)
        for gauge in summary["coverage"]["gauges"]:
            member = gauge["file"].split(":", 1)[1]
            path = next(p for p in traced if os.path.basename(p) == member)
            hit = sorted(n for n, c in traced[path]["DA"].items() if c > 0)
            self.assertEqual(hit, sorted(l["line"] for l in gauge["lines"] if l["hits"] > 0), member)
            page = next((os.path.join(d, n) for d, _, ns in os.walk(html) for n in ns
                         if n == os.path.basename(path) + ".gcov.html"), None)
            self.assertIsNotNone(page, member)
            with open(page, encoding="utf-8", errors="replace") as f:
                shown = f.read()
            for n in hit:
                self.assertRegex(shown, r'<span class="lineNum">\s*%d\s*</span><span class="lineCov">' % n)

    def test_two_runs_merge_with_lcov_into_the_sums_of_their_counts(self):
        short = os.path.join(WORK, "short.scn")
        with open(short, "w") as f:
            f.write("ini ./qov_xml_sound.ini\nroot %s\ngauge %s\nend 2s\n"
                    "at 1s set A:GENERAL ENG COMBUSTION:1 1\n" % (EXAMPLES, self.gauge))
        second = os.path.join(WORK, "short.info")
        result = run(BENCH, "run", short, "--out", os.path.join(WORK, "short"), "--coverage", second)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        merged = os.path.join(WORK, "merged.info")
        result = run("lcov", *BRANCHES, "-a", self.demo, "-a", second, "-o", merged)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        a, b, m = records(self.demo), records(second), records(merged)
        key = lambda files: next(p for p in files if os.path.realpath(p) == self.gauge)
        a, b, m = a[key(a)], b[key(b)], m[key(m)]
        for kind in ("DA", "BRDA"):
            self.assertEqual(set(m[kind]), set(a[kind]) | set(b[kind]))
            for where, count in m[kind].items():
                self.assertEqual(count, a[kind].get(where, 0) + b[kind].get(where, 0), (kind, where))
        result = run("genhtml", *BRANCHES, "-o", os.path.join(WORK, "html-merged"), merged)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
