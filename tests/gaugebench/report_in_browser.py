#!/usr/bin/env python3
"""The demo's report page opens in headless Chromium without any console message, and a screenshot
of it is not blank (it shows the timeline and tables, not one colour) and has no red in its summary;
its player links the mix beside it, which the browser loads without a message;
the report of a run stopped by a script error (under --strict) shows the stop in red at the top.

usage: report_in_browser.py GAUGEBENCH DEMO_SCENARIO WORK_FOLDER
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

BENCH, DEMO, WORK = sys.argv[1:4]


def png_pixels(path):
    """The pixels of an 8-bit, non-interlaced RGB or RGBA PNG, as rows of bytes."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG layout"
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        prev = row
    return width, height, bpp, rows


def screenshot(report, shot):
    """Opens the report in headless Chromium; exits on any console message or a missing screenshot."""
    profile = tempfile.mkdtemp(prefix="sg-chromium-")
    try:
        browser = subprocess.run(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0", "--window-size=1280,1600",
             "--screenshot=" + shot, "file://" + os.path.abspath(report)],
            capture_output=True, text=True, timeout=120)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    # The page has no scripts: any console message at all is a fault of the page.
    console = [line for line in browser.stderr.splitlines() if ":CONSOLE" in line]
    if console:
        sys.exit("console messages:\n" + "\n".join(console))
    if not os.path.exists(shot):
        sys.exit("no screenshot:\n" + browser.stderr)
    return png_pixels(shot)


def red_at_top(width, bpp, rows):
    """Pixels of the report's red (#c00, or near it when smoothed) in the summary at the top of the page."""
    count = 0
    for row in rows[:260]:
        for x in range(0, width * bpp, bpp):
            r, g, b = row[x:x + 3]
            count += r > 170 and g < 80 and b < 80
    return count


def bench(scenario, out, *options):
    result = subprocess.run([BENCH, "run", scenario, "--out", out, *options], capture_output=True, text=True,
                            timeout=300)
    return result.returncode, result.stdout + result.stderr


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    code, output = bench(DEMO, WORK)
    if code != 0:
        sys.exit("gaugebench failed:\n" + output)
    with open(os.path.join(WORK, "demo.report.html"), encoding="utf-8") as f:
        page = f.read()
    if 'src="demo.wav"' not in page or "data:audio" in page or not os.path.isfile(os.path.join(WORK, "demo.wav")):
        sys.exit("the report does not link the mix beside it")
    width, height, bpp, rows = screenshot(os.path.join(WORK, "demo.report.html"), os.path.join(WORK, "report.png"))
    counts = {}
    for row in rows:
        for x in range(0, width * bpp, bpp * 2):  # every other pixel is plenty
            pixel = row[x:x + 3]
            counts[pixel] = counts.get(pixel, 0) + 1
    total = sum(counts.values())
    background = max(counts.values())
    print(f"screenshot {width}x{height}: {len(counts)} colours, {100 * (total - background) / total:.1f}% not background")
    if len(counts) < 10 or total - background < total // 50:
        sys.exit("the screenshot is blank")
    if red_at_top(width, bpp, rows):
        sys.exit("the summary of a run that passed shows red")

    # A run stopped by a script error at 2 s under --strict: the summary at the top shows it in red.
    with open(os.path.join(WORK, "stop.xml"), "w") as f:
        f.write("<Gauge><Update>(E:ABSOLUTE TIME, seconds) 2 >= if{ 1 0 / (>L:boom) }</Update></Gauge>\n")
    stopped = os.path.join(WORK, "stopped.scn")
    with open(stopped, "w") as f:
        f.write("ini ./Gauges/Demo_Sound.ini\nroot " + os.path.dirname(os.path.abspath(DEMO)) + "\ngauge stop.xml\n"
                "at 1s expect slot demo_engine silent\nat 3s expect slot demo_engine silent\nend 4s\n")
    code, output = bench(stopped, WORK, "--strict")
    if code != 2:
        sys.exit("the stopped run did not exit with 2:\n" + output)
    width, height, bpp, rows = screenshot(os.path.join(WORK, "stopped.report.html"), os.path.join(WORK, "stopped.png"))
    red = red_at_top(width, bpp, rows)
    print(f"stopped run: {red} red pixels in the summary")
    if red < 500:
        sys.exit("the report of a stopped run does not show it in red at the top")
    print("reports open cleanly")


if __name__ == "__main__":
    main()
