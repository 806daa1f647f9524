#!/usr/bin/env python3
"""The Windows gauge bench under Wine runs the demos over a Windows build of the module and Windows' own
INI and multimedia file functions, with the bench's software DirectSound as the dsound.dll beside it
(and, for the XML gauge demo, Windows' XmlLite): every expectation passes, the trace is the Linux
bench's byte for byte, and every sample of the mix is within one step of the Linux bench's.

The example aircraft's whole flight (aircraft_flight.scn) runs the aircraft's model under both: the
key events, the engine's spool-up and the gear's transit must step alike, row for row in the trace.

An aircraft's scenario given as cab:SCENARIO runs from a copy whose panel ships its gauges in CAB
files (made by Debian's gcab), which the Windows bench reads through the system's cabinet API (FDI in
cabinet.dll) and the Linux bench through libmspack: the traces must still be equal.

usage: windows_demo_test.py WINE_RUN BENCH_FOLDER MODULE_DLL LINUX_GAUGEBENCH WORK_FOLDER SCENARIO...
  BENCH_FOLDER holds gaugebench.exe and dsound.dll; MODULE_DLL is the gauge DLL to run.
"""
import os
import re
import shutil
import struct
import subprocess
import sys

WINE_RUN, BENCH, MODULE, LINUX_BENCH, WORK = sys.argv[1:6]
SCENARIOS = sys.argv[6:]


def fail(message):
    sys.exit("FAIL: " + message)


def samples(path):
    """The WAV file's header and its sample bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 44 or data[:4] != b"RIFF" or data[8:16] != b"WAVEfmt ":
        fail(path + " is not a WAV file")
    return data[:44], memoryview(data)[44:]


def largest_difference(a, b):
    """The largest difference between two mixes' 16-bit samples. Blocks equal byte for byte are
    skipped unread: a whole flight's mix holds tens of millions of samples."""
    block = 1 << 16
    worst = 0
    for start in range(0, len(a), block):
        x, y = a[start:start + block], b[start:start + block]
        if x == y:
            continue
        n = len(x) // 2
        pairs = zip(struct.unpack("<%dh" % n, x[:2 * n]), struct.unpack("<%dh" % n, y[:2 * n]))
        worst = max(worst, max(abs(p - q) for p, q in pairs))
    return worst


def cab_copy(scenario):
    """A copy of the scenario's folder in which every collection folder of the aircraft's panel is
    packed into COLLECTION.CAB and removed, as aircraft ship their gauges."""
    copy = os.path.join(WORK, "cab")
    shutil.copytree(os.path.dirname(os.path.abspath(scenario)), copy)
    copied = os.path.join(copy, os.path.basename(scenario))
    with open(copied) as f:
        aircraft = next(line.split(None, 1)[1].strip() for line in f if line.startswith("aircraft "))
    panel = os.path.join(copy, aircraft, "panel")
    collections = [n for n in sorted(os.listdir(panel)) if os.path.isdir(os.path.join(panel, n))]
    if not collections:
        fail("the aircraft of %s has no gauge folder to pack" % scenario)
    for name in collections:
        folder = os.path.join(panel, name)
        files = sorted(os.path.join(folder, n) for n in os.listdir(folder))
        subprocess.run(["gcab", "-c", "-z", "-n", os.path.join(panel, name + ".CAB"), *files], check=True)
        shutil.rmtree(folder)
    return copied


def compare(scenario, folder, from_cab=False):
    name = os.path.splitext(os.path.basename(scenario))[0]
    linux = subprocess.run([LINUX_BENCH, "run", scenario, "--out", os.path.join(WORK, "linux")],
                           capture_output=True, text=True, timeout=300)
    summary = re.search(r"(\d+) of \1 expectations passed", linux.stdout)
    if linux.returncode != 0 or not summary:
        fail("the Linux bench failed on %s:\n%s%s" % (scenario, linux.stdout, linux.stderr))

    env = dict(os.environ, SG_WINE_DLLOVERRIDES="dsound=n,b", SG_WINE_EXIT_STATUS="1")
    windows = subprocess.run([WINE_RUN, os.path.join(folder, "gaugebench.exe"), "run", scenario,
                              "--out", os.path.join(WORK, "windows")],
                             capture_output=True, text=True, timeout=1800, env=env)
    print(windows.stdout + windows.stderr)
    # Wine may exit 0 after a crash: the summary line proves a whole run.
    if windows.returncode != 0 or summary.group(0) not in windows.stdout:
        fail("the Windows bench did not pass %s (exit status %d)" % (scenario, windows.returncode))
    if from_cab and ("in a CAB file" not in windows.stderr or "in a CAB file" not in linux.stderr):
        fail("the gauges of %s did not run out of CAB files" % scenario)

    def out(side, suffix):
        return os.path.join(WORK, side, name + suffix)

    with open(out("linux", ".trace.csv"), "rb") as a, open(out("windows", ".trace.csv"), "rb") as b:
        if a.read() != b.read():
            fail("the traces differ: diff %s %s" % (out("linux", ".trace.csv"), out("windows", ".trace.csv")))
    header_l, mix_l = samples(out("linux", ".wav"))
    header_w, mix_w = samples(out("windows", ".wav"))
    if header_l != header_w or len(mix_l) != len(mix_w):
        fail("the mixes of %s differ in format or length" % name)
    worst = largest_difference(mix_l, mix_w)
    print("%s: trace identical; %d samples, largest difference %d" % (name, len(mix_l) // 2, worst))
    if worst > 1:
        fail("samples of %s differ by up to %d steps" % (name, worst))
    for suffix in (".timeline.svg", ".report.html"):
        if os.path.getsize(out("windows", suffix)) == 0:
            fail("empty %s%s" % (name, suffix))


def main():
    if not os.path.exists(LINUX_BENCH):
        fail("no Linux gauge bench at %s to compare with (build the linux preset first)" % LINUX_BENCH)
    if not SCENARIOS:
        fail("no scenario given")
    shutil.rmtree(WORK, ignore_errors=True)
    folder = os.path.join(WORK, "bench")
    os.makedirs(folder)
    for name in ("gaugebench.exe", "dsound.dll"):
        shutil.copy(os.path.join(BENCH, name), folder)
    shutil.copy(MODULE, os.path.join(folder, "soundgauge.dll"))
    for scenario in SCENARIOS:
        if scenario.startswith("cab:"):
            compare(cab_copy(scenario[4:]), folder, from_cab=True)
        else:
            compare(scenario, folder)


if __name__ == "__main__":
    main()
