#!/usr/bin/env python3
"""The guide's walk through your own aircraft (docs/guide/own-aircraft.md), step by step on an aircraft
the test builds: its gauges packed in a CAB file (Debian's gcab), a background bitmap in panel.cfg, a
sound gauge line and an INI of two WAV files. init writes a starter that run passes, with a report and
a coverage tracefile that plain genhtml renders; the studio draws the panel's window (its bitmap served
by number), plays the starter's events live, takes a click on top of them and saves both, and the
saved session passes when run.

usage: own_aircraft_test.py GAUGEBENCH WORK_FOLDER
"""
import base64
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time
import unittest
import urllib.request
import wave

BENCH, WORK = sys.argv[1:3]
SIM = os.path.join(WORK, "sim")
AIRCRAFT = "SimObjects/Airplanes/MyPlane"
SUMMARY = re.compile(r"(\d+) of (\d+) expectations passed")

INI = """[Config]
MaxSounds=2
[Sounds]
Sound00=./Sound/MyPlane/engine.wav
Sound01=./Sound/MyPlane/click.wav
[LVars]
Lvar00=myplane_engine
Lvar01=myplane_click
"""

PANEL_CFG = """[Window Titles]
Window00=Main panel

[Window00]
file=Panel.bmp
size_mm=400,200
gauge00=MyPlane!switches, 20,20,160,80
gauge01=soundgauge!sound, 0,0,1,1,./Gauges/My_Sound.ini
gauge02=MyPlane!engine, 220,20,160,160
"""

SWITCHES = """<Gauge Name="switches" Version="1.0">
  <Mouse>
    <Area Left="0" Top="0" Width="40" Height="40">
      <Tooltip>Master battery</Tooltip>
      <Click>(L:master, bool) ! (&gt;L:master, bool) 1 (&gt;L:myplane_click)</Click>
    </Area>
  </Mouse>
</Gauge>
"""

ENGINE = """<Gauge Name="engine" Version="1.0">
  <Update>(A:GENERAL ENG RPM:1, rpm) 500 &gt; if{ 2 (&gt;L:myplane_engine) } els{ 0 (&gt;L:myplane_engine) }</Update>
</Gauge>
"""


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)
    return path


def tone(path, seconds):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(22050)
        frames = int(22050 * seconds)
        w.writeframes(b"".join(struct.pack("<h", 8000 if (i // 25) % 2 else -8000) for i in range(frames)))


def bitmap(width, height):
    """A 24-bit BMP of one colour."""
    row = (b"\x40\x60\x80" * width).ljust((width * 3 + 3) & ~3, b"\0")
    pixels = row * height
    return (b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) + pixels)


def bench(*args, cwd=SIM):
    return subprocess.run([BENCH, *args], capture_output=True, text=True, timeout=120, cwd=cwd)


class Socket:
    """A WebSocket client of the studio, enough for text messages."""

    def __init__(self, port, token):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(("GET /ws?token=%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n"
                           "Origin: http://127.0.0.1:%d\r\n\r\n" % (token, port, key, port)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            head += self.sock.recv(1)
        assert b" 101 " in head, head

    def exactly(self, count):
        data = b""
        while len(data) < count:
            more = self.sock.recv(count - len(data))
            if not more:
                raise EOFError
            data += more
        return data

    def receive(self):
        """The next text message as JSON (binary ones, the mix, are skipped)."""
        while True:
            first, second = self.exactly(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self.exactly(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self.exactly(8))[0]
            payload = self.exactly(length)
            if first & 0x0F == 1:
                return json.loads(payload)

    def send(self, message):
        payload = json.dumps(message).encode()
        mask = os.urandom(4)
        head = bytes([0x81, 0x80 | len(payload)]) if len(payload) < 126 else \
            bytes([0x81, 0x80 | 126]) + struct.pack(">H", len(payload))
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def until(self, test, seconds=15):
        end = time.time() + seconds
        while time.time() < end:
            message = self.receive()
            if test(message):
                return message
        raise AssertionError("no such message")


class OwnAircraft(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        write(os.path.join(SIM, "Gauges", "My_Sound.ini"), INI)
        tone(os.path.join(SIM, "Sound", "MyPlane", "engine.wav"), 0.6)
        tone(os.path.join(SIM, "Sound", "MyPlane", "click.wav"), 0.1)
        panel = os.path.join(SIM, AIRCRAFT, "panel")
        write(os.path.join(panel, "panel.cfg"), PANEL_CFG)
        cls.bitmap = write(os.path.join(panel, "panel.bmp"), bitmap(40, 20))
        members = [write(os.path.join(WORK, "cab", "switches.xml"), SWITCHES),
                   write(os.path.join(WORK, "cab", "engine.xml"), ENGINE)]
        subprocess.run(["gcab", "-c", "-z", "-n", os.path.join(panel, "MyPlane.CAB"), *members], check=True)
        # Step 1: the starter scenario.
        cls.start = os.path.join(WORK, "start.scn")
        made = bench("init", "--aircraft", AIRCRAFT, "-o", cls.start)
        assert made.returncode == 0, made.stdout + made.stderr
        cls.made = made

    def test_1_init_lists_the_cab_gauges_and_writes_a_starter(self):
        self.assertRegex(self.made.stderr, r"MyPlane!switches.*MyPlane\.CAB")
        with open(self.start) as f:
            text = f.read()
        self.assertIn("click 1 LeftSingle in MyPlane!switches", text)
        self.assertRegex(text, r"set myplane_click 1")

    def test_2_run_passes_with_a_report_and_coverage_that_genhtml_renders(self):
        out, info = os.path.join(WORK, "run"), os.path.join(WORK, "coverage.info")
        result = bench("run", self.start, "--out", out, "--coverage", info)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        passed, total = map(int, SUMMARY.search(result.stdout).groups())
        self.assertEqual(passed, total)
        self.assertTrue(os.path.isfile(os.path.join(out, "start.report.html")))
        if shutil.which("genhtml") is None:
            self.skipTest("genhtml (Debian's lcov) is not installed")
        html = os.path.join(WORK, "html")
        rendered = subprocess.run(["genhtml", "-o", html, info], capture_output=True, text=True, timeout=120)
        self.assertEqual(rendered.returncode, 0, rendered.stdout + rendered.stderr)
        self.assertTrue(os.path.isfile(os.path.join(html, "index.html")))

    def test_3_the_studio_draws_the_panel_plays_the_starter_and_saves_a_click_on_top(self):
        saved_folder = os.path.join(WORK, "studio")
        studio = subprocess.Popen([BENCH, "studio", self.start, "--no-browser", "--out", saved_folder], cwd=SIM,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            url = re.search(r"http://127\.0\.0\.1:(\d+)/\?token=(\w+)", studio.stdout.readline())
            self.assertIsNotNone(url)
            port, token = int(url.group(1)), url.group(2)
            page = Socket(port, token)
            panel = page.until(lambda m: m.get("type") == "panel")
            window = panel["windows"][0]
            self.assertEqual((window["name"], window["width"], window["height"]), ("Window00", 400, 200))
            switches = next(g for g in window["gauges"] if g["name"] == "MyPlane!switches")
            # The area of 40 units in a gauge of 40 units drawn 160 wide: the whole rectangle.
            self.assertEqual(switches["areas"][0], {"number": 1, "x": 20, "y": 20, "w": 160, "h": 80})
            with urllib.request.urlopen("http://127.0.0.1:%d/bitmap?id=%d&token=%s" %
                                        (port, window["bitmap"], token)) as answer:
                with open(self.bitmap, "rb") as f:
                    self.assertEqual(answer.read(), f.read())
            # The starter's events play live; the author clicks on top of them.
            page.until(lambda m: m.get("type") == "action" and m.get("scripted"))
            page.send({"type": "click", "gauge": switches["gauge"], "area": 1, "kind": "LeftSingle"})
            page.until(lambda m: m.get("type") == "action" and not m.get("scripted"))
            page.send({"type": "save", "name": "both"})
            saved = page.until(lambda m: m.get("type") == "saved")["path"]
        finally:
            studio.send_signal(signal.SIGINT)
            studio.wait(timeout=30)
        with open(saved) as f:
            text = f.read()
        self.assertIn("click 1 LeftSingle in MyPlane!switches", text)
        self.assertRegex(text, r"set A:GENERAL ENG RPM:1 0 rpm")
        result = bench("run", saved, "--out", os.path.join(WORK, "saved"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
