#!/usr/bin/env python3
"""The Windows gauge bench under Wine hears the WAV files as the Linux bench does: over a small set of
WAV files made here (a clean loop and one cut mid-cycle, a clipped sine, an offset one, a late
one-shot, stereo noise, 8-bit and float files, a sound too short for an integrated loudness), the
lint's --json gives each slot the same sound figures (rate, seam, clipping, offset, silences,
loudness and true peak, by libebur128 compiled for Windows from Debian's source) and the same
findings as the Linux bench's.

usage: windows_sound_test.py WINE_RUN BENCH_FOLDER LINUX_GAUGEBENCH WORK_FOLDER
  BENCH_FOLDER holds gaugebench.exe.
"""
import json
import math
import os
import random
import shutil
import struct
import subprocess
import sys

WINE_RUN, BENCH, LINUX_BENCH, WORK = sys.argv[1:5]

# How far apart the figures may be: the sample measures come from the same float arithmetic; the
# loudness goes through each system's log10 and pow.
SAMPLE_TOLERANCE = 1e-9
LOUDNESS_TOLERANCE = 1e-6
LOUDNESS_KEYS = {"loudnessLufs", "truePeakDbtp", "peakDbfs"}


def fail(message):
    sys.exit("FAIL: " + message)


def wav(path, frames, rate=22050, channels=1, bits=16, tag=1):
    """frames: a list of per-frame tuples of floats in [-1, 1], saturated as a recording clips."""
    data = bytearray()
    for frame in frames:
        for v in frame:
            if tag == 3:
                data += struct.pack("<f", v)
            elif bits == 8:
                data += struct.pack("<B", max(0, min(255, round(128 + 127 * v))))
            else:
                data += struct.pack("<h", max(-32768, min(32767, round(v * 32767))))
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def sine(seconds, amplitude, rate=22050, hz=441, offset=0.0, channels=1):
    return [(offset + amplitude * math.sin(2 * math.pi * hz * i / rate),) * channels
            for i in range(round(seconds * rate))]


def sounds():
    """The files, by name: (frames, rate, channels, bits, tag)."""
    noise = random.Random(31)
    return {
        "clean": (sine(1.0, 0.5), 22050, 1, 16, 1),
        "cut": (sine(1.0, 0.5)[:-12], 22050, 1, 16, 1),
        "clipped": (sine(0.6, 1.4), 22050, 1, 16, 1),
        "offset": (sine(0.8, 0.3, offset=0.05), 22050, 1, 16, 1),
        "late": ([(0.0,)] * 4410 + sine(0.6, 0.5), 22050, 1, 16, 1),
        "stereo": ([(noise.uniform(-0.4, 0.4), noise.uniform(-0.2, 0.2)) for _ in range(44100)], 44100, 2, 16, 1),
        "eightbit": (sine(0.7, 0.6, rate=11025, hz=245), 11025, 1, 8, 1),
        "float": (sine(0.9, 0.7, rate=44100, hz=882), 44100, 1, 32, 3),
        "short": (sine(0.2, 0.5), 22050, 1, 16, 1),
    }


def lint(command, ini, env=None):
    result = subprocess.run(command + ["lint", "--json", "--root", WORK, ini], capture_output=True, text=True,
                            timeout=600, env=env)
    # Exit status 1: warnings, which the cut loop, the clipped and offset files raise.
    if result.returncode not in (0, 1):
        fail("%s lint failed (exit status %d):\n%s%s" % (command[-1], result.returncode, result.stdout,
                                                            result.stderr))
    try:
        return json.loads(result.stdout)
    except json.JSONDecodeError as e:
        fail("%s lint --json is no JSON (%s):\n%s" % (command[-1], e, result.stdout))


def differences(linux, windows, where=""):
    """Each figure that differs, with its place; numbers within their tolerance agree."""
    if isinstance(linux, dict) and isinstance(windows, dict):
        if linux.keys() != windows.keys():
            return ["%s: keys %s against %s" % (where, sorted(linux), sorted(windows))]
        return [d for k in linux for d in differences(linux[k], windows[k], where + "." + k)]
    if isinstance(linux, list) and isinstance(windows, list):
        if len(linux) != len(windows):
            return ["%s: %d entries against %d" % (where, len(linux), len(windows))]
        return [d for i, (a, b) in enumerate(zip(linux, windows)) for d in differences(a, b, "%s[%d]" % (where, i))]
    if isinstance(linux, float) or isinstance(windows, float):
        tolerance = LOUDNESS_TOLERANCE if where.rsplit(".", 1)[-1] in LOUDNESS_KEYS else SAMPLE_TOLERANCE
        if isinstance(linux, (int, float)) and isinstance(windows, (int, float)) and abs(linux - windows) <= tolerance:
            return []
    elif linux == windows:
        return []
    return ["%s: %r on Linux, %r on Windows" % (where, linux, windows)]


def main():
    if not os.path.exists(LINUX_BENCH):
        fail("no Linux gauge bench at %s to compare with (build the linux preset first)" % LINUX_BENCH)
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(os.path.join(WORK, "Sound"))
    files = sounds()
    ini = "[Config]\nMaxSounds=%d\n[Sounds]\n" % len(files)
    lvars = "[LVars]\n"
    for i, (name, (frames, rate, channels, bits, tag)) in enumerate(files.items()):
        wav(os.path.join(WORK, "Sound", name + ".wav"), frames, rate, channels, bits, tag)
        ini += "Sound%02d=./Sound/%s.wav\n" % (i, name)
        lvars += "Lvar%02d=snd_%s\n" % (i, name)
    with open(os.path.join(WORK, "sounds.ini"), "w") as f:
        f.write(ini + lvars)

    linux = lint([LINUX_BENCH], "./sounds.ini")
    env = dict(os.environ, SG_WINE_EXIT_STATUS="1")
    windows = lint([WINE_RUN, os.path.join(BENCH, "gaugebench.exe")], "./sounds.ini", env)

    measured = [s for s in linux["slots"] if "sound" in s]
    if len(measured) != len(files):
        fail("the Linux bench measured %d of %d files" % (len(measured), len(files)))
    found = []
    for a, b in zip(linux["slots"], windows["slots"]):
        found += differences({"wavStatus": a["wavStatus"], "sound": a.get("sound")},
                             {"wavStatus": b["wavStatus"], "sound": b.get("sound")}, "slot %s" % a["index"])

    def sound_findings(report):
        return [(w["code"], w["message"]) for w in report["warnings"] if w["code"].startswith("wav-")]

    if sound_findings(linux) != sound_findings(windows):
        found.append("the findings differ:\n  Linux   %s\n  Windows %s" % (sound_findings(linux),
                                                                       sound_findings(windows)))
    # The set is made to raise findings: a comparison of two empty lists would prove little.
    codes = {code for code, _ in sound_findings(linux)}
    for code in ("wav-loop-seam", "wav-clipped", "wav-dc-offset"):
        if code not in codes:
            found.append("the Linux bench raised no %s" % code)
    for line in found:
        print(line)
    if found:
        fail("%d figures differ between the Linux and the Windows bench" % len(found))
    print("%d files: the same figures and %d findings on Linux and Windows" % (len(files),
                                                                            len(sound_findings(linux))))


if __name__ == "__main__":
    main()
