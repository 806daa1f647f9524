#!/usr/bin/env python3
"""The release archives, tried as an author would: every file matches SHA256SUMS; the guide holds the
author's pages and no developer material, and its links lead inside it; the Linux bench runs
its examples from an empty folder outside the checkout; the Windows zip, unpacked into
C:\\Program Files\\My Sim\\ of a fresh Wine prefix (a path with spaces), runs its 32-bit bench and lint
there with Windows paths; and a second packaging of the same commit gives the same bytes.

usage: release_test.py DIST_FOLDER SECOND_DIST_FOLDER WORK_FOLDER
  DIST_FOLDER and SECOND_DIST_FOLDER hold the archives of two separate builds of one commit.
"""
import hashlib
import html
import os
import re
import shutil
import subprocess
import sys
import tarfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
WINE_RUN = os.path.join(ROOT, "tools", "wine-run.sh")
SIM = "C:\\Program Files\\My Sim"


def fail(message):
    sys.exit("FAIL: " + message)


def archives(folder):
    with open(os.path.join(ROOT, "VERSION")) as f:
        version = f.readline().strip()
    names = ["soundgauge-%s-windows.zip" % version, "gaugebench-%s-linux-x86_64.tar.gz" % version]
    paths = [os.path.join(folder, n) for n in names]
    for p in paths:
        if not os.path.isfile(p):
            fail("no archive %s" % p)
    found = sorted(n for n in os.listdir(folder) if not n.startswith("."))
    if found != sorted(names):
        fail("%s holds %s, expected exactly %s" % (folder, found, sorted(names)))
    return version, paths


def check_sums(top, sums_path):
    """Every line of SHA256SUMS names a file under top with that hash, and every file is listed."""
    listed = set()
    with open(sums_path) as f:
        for line in f:
            m = re.fullmatch(r"([0-9a-f]{64})  (\S.*)\n", line)
            if not m:
                fail("malformed line in %s: %r" % (sums_path, line))
            path = os.path.join(top, m.group(2))
            with open(path, "rb") as g:
                if hashlib.sha256(g.read()).hexdigest() != m.group(1):
                    fail("%s does not match its SHA-256 in %s" % (m.group(2), sums_path))
            listed.add(os.path.normpath(m.group(2)))
    every = {os.path.normpath(os.path.relpath(os.path.join(d, n), top))
             for d, _, names in os.walk(top) for n in names}
    unlisted = every - listed - {os.path.normpath(os.path.relpath(sums_path, top))}
    if unlisted:
        fail("files missing from %s: %s" % (sums_path, sorted(unlisted)))
    print("%s: %d files match" % (os.path.relpath(sums_path, top), len(listed)))


def no_build_paths(top):
    """No file of an archive names the checkout or its build folder: such a path would make the bytes
    depend on where the build ran, and a binary that looks there for its libraries works only on the
    machine that built it."""
    needles = [ROOT.encode(), os.path.join(ROOT, "build").encode()]
    for d, _, names in os.walk(top):
        for n in names:
            with open(os.path.join(d, n), "rb") as f:
                data = f.read()
            for needle in needles:
                if needle in data:
                    fail("%s holds the build path %s" % (os.path.relpath(os.path.join(d, n), top), needle.decode()))


# The guide is the author's pages only: each of these headings is there, and none of the developer's
# guide's phrases below (Wine and qemu, the DLLs' verification, the test command and CI, benchmarks,
# fuzzing) is.
GUIDE_HEADINGS = [
    "Installing the sound gauge",
    "The INI file",
    "Playing sounds from an XML gauge",
    "How the module behaves where you might wonder",
    "The gauge bench: try your sounds without the simulator",
    "XML gauges in the bench",
    "Checking an INI file: the lint",
    "Scenarios",
    "The bench's commands",
    "Exit codes",
    "Lint findings",
    "Variables",
    "Units of measure",
    "The script language",
]
DEVELOPER_PHRASES = ["qemu", "Wine", "wine64", "LoadLibraryA", "calling convention", "check-dll", "wine-audio",
                     "captured", "scripts/test.sh", ".ci/run", "Google Benchmark", "libFuzzer", "fault sweep",
                     "Measured on real gauges", "docs/develop", "release_test"]


def check_guide(path, version):
    """The release's guide: the author's pages, in one page whose links all lead inside it."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    where = os.path.basename(os.path.dirname(path)) + "/Guide.html"
    if "Release %s, built from commit" % version not in text:
        fail("%s does not name release %s" % (where, version))
    headings = [html.unescape(re.sub(r"<[^>]*>", "", h)) for h in re.findall(r"<h[1-6][^>]*>(.*?)</h[1-6]>", text)]
    missing = [h for h in GUIDE_HEADINGS if h not in headings]
    if missing:
        fail("%s lacks the author's sections %s" % (where, missing))
    present = [p for p in DEVELOPER_PHRASES if p in text]
    if present:
        fail("%s holds developer material: %s" % (where, present))
    ids = set(re.findall(r'\bid="([^"]*)"', text))
    hrefs = re.findall(r'href="([^"]*)"', text)
    outside = [h for h in hrefs if not h.startswith("#") and not re.match(r"https?:", h)]
    dangling = [h for h in hrefs if h.startswith("#") and h[1:] not in ids]
    if outside or dangling:
        fail("%s has links that lead nowhere: %s" % (where, outside + dangling))
    print("%s: %d sections, %d links inside it, no developer material" % (where, len(headings), len(hrefs)))


def passed(result, what):
    print(result.stdout + result.stderr)
    m = re.search(r"(\d+) of (\d+) expectations passed", result.stdout)
    if result.returncode != 0 or not m or m.group(1) != m.group(2) or m.group(1) == "0":
        fail("%s did not pass (exit status %d)" % (what, result.returncode))


def linux_archive(tar_path, version, work):
    folder = os.path.join(work, "linux unpacked")
    os.makedirs(folder)
    with tarfile.open(tar_path) as t:
        t.extractall(folder, filter="data")
    top = os.path.join(folder, "gaugebench-%s-linux-x86_64" % version)
    check_sums(top, os.path.join(top, "SHA256SUMS"))
    no_build_paths(top)
    check_guide(os.path.join(top, "Guide.html"), version)
    bench = os.path.join(top, "gaugebench")
    # Every library the bench needs is found, and none in the build tree.
    ldd = subprocess.run(["ldd", bench], capture_output=True, text=True)
    if ldd.returncode != 0 or "not found" in ldd.stdout or ROOT in ldd.stdout:
        fail("the Linux bench's libraries:\n" + ldd.stdout + ldd.stderr)
    v = subprocess.run([bench, "--version"], capture_output=True, text=True)
    if v.returncode != 0 or ("gaugebench %s (commit " % version) not in v.stdout:
        fail("gaugebench --version says %r" % (v.stdout + v.stderr))
    # Run from another folder than the archive's, as a user would, so that nothing relies on the
    # current folder or on the build tree.
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(elsewhere)
    for scenario in ("examples/demo/demo.scn", "examples/sound_demo.scn", "examples/aircraft_demo.scn",
                     "examples/aircraft_flight.scn"):
        r = subprocess.run([bench, "run", os.path.join(top, scenario), "--out", "out"], cwd=elsewhere,
                           capture_output=True, text=True, timeout=600)
        passed(r, "the Linux archive's " + scenario)


def windows_archive(zip_path, version, work):
    # A fresh prefix of its own: nothing of the test command's shared prefix may help.
    state = os.path.join(work, "wine")
    env = dict(os.environ, SG_WINE_STATE=state, SG_WINE="/usr/lib/wine/wine", SG_WINE_EXIT_STATUS="1",
               SG_WINE_DLLOVERRIDES="dsound=n,b")
    boot = subprocess.run([WINE_RUN, "--prepare"], env=env, capture_output=True, text=True, timeout=900)
    if boot.returncode != 0:
        fail("the fresh Wine prefix did not boot:\n" + boot.stdout + boot.stderr)
    sim = os.path.join(state, "prefix", "drive_c", "Program Files", "My Sim")
    with zipfile.ZipFile(zip_path) as z:
        z.extractall(sim)
    check_sums(sim, os.path.join(sim, "SoundGauge", "SHA256SUMS"))
    no_build_paths(sim)
    check_guide(os.path.join(sim, "SoundGauge", "Guide.html"), version)

    bench = SIM + "\\SoundGauge\\bench\\x86\\gaugebench.exe"
    demo = SIM + "\\SoundGauge\\examples\\demo"
    r = subprocess.run([WINE_RUN, bench, "run", demo + "\\demo.scn", "--root", demo, "--out", SIM + "\\out"],
                       env=env, capture_output=True, text=True, timeout=1800)
    passed(r, "the zip's 32-bit bench on the demo")
    if not os.path.getsize(os.path.join(sim, "out", "demo.wav")) > 44:
        fail("the zip's bench wrote no mix")

    lint = subprocess.run([WINE_RUN, bench, "lint", "--root", demo, demo + "\\Gauges\\Demo_Sound.ini"], env=env,
                          capture_output=True, text=True, timeout=600)
    print(lint.stdout + lint.stderr)
    # The demo INI is clean: the lint ends with status 0 and names its six slots' variables.
    if lint.returncode != 0 or "demo_gear_motor" not in lint.stdout:
        fail("the zip's lint failed on the demo INI (exit status %d)" % lint.returncode)

    # The example aircraft's panel, read by the 32-bit bench below a folder with spaces.
    examples = SIM + "\\SoundGauge\\examples"
    lint = subprocess.run([WINE_RUN, bench, "lint", "--root", examples, "--aircraft",
                           examples + "\\SimObjects\\Airplanes\\SoundDemo"], env=env, capture_output=True, text=True,
                          timeout=600)
    print(lint.stdout + lint.stderr)
    if lint.returncode != 0 or "SoundDemo!stall_horn: runs after the module" not in lint.stdout:
        fail("the zip's lint failed on the example aircraft (exit status %d)" % lint.returncode)


def main():
    dist, again, work = (os.path.abspath(a) for a in sys.argv[1:4])
    version, (zip_path, tar_path) = archives(dist)
    _, (zip_again, tar_again) = archives(again)
    for a, b in ((zip_path, zip_again), (tar_path, tar_again)):
        with open(a, "rb") as f, open(b, "rb") as g:
            if f.read() != g.read():
                fail("two builds of one commit differ: cmp %s %s" % (a, b))
    print("two builds of one commit give the same archives")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    linux_archive(tar_path, version, work)
    windows_archive(zip_path, version, work)
    print("release archives: all checks passed")


if __name__ == "__main__":
    main()
