#!/usr/bin/env python3
"""The web page in a real headless Chromium, served by scripts/web.sh serve.

The page's pictures are checked against the desktop renderer (zoomscape-render --replay),
which makes every picture of a flight again and compares its hash. Run with
  page_test.py --site DIR --render PATH [--shot PNG]
"""
import argparse
import base64
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
ARGS = None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """The project's own script serving the built page on 127.0.0.1."""

    def __init__(self, site_dir):
        self.port = free_port()
        self.process = subprocess.Popen(
            [os.path.join(TOP, "scripts", "web.sh"), "serve", os.path.dirname(site_dir),
             str(self.port)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("scripts/web.sh serve did not start")

    def url(self, fragment=""):
        return "http://127.0.0.1:%d/%s" % (self.port, fragment)

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def chromium(width, height, downloads, ratio=1):
    options = Options()
    for arg in ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--window-size=%d,%d" % (width, height), "--hide-scrollbars"]:
        options.add_argument(arg)
    # Chromium's sandbox refuses to run as root; anyone else keeps it.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or
                                              "/usr/bin/chromedriver"), options=options)
    # The page's own size, whatever the browser's frame takes.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": ratio,
                            "mobile": False})
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": downloads})
    return driver


def deflated_link(base, text):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = packer.compress(text.encode()) + packer.flush()
    return base + "#flight=" + base64.urlsafe_b64encode(packed).decode().rstrip("=")


def replay_in_renderer(flight_text):
    """zoomscape-render --replay on the text: (exit status, standard error)."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "flight.txt")
        with open(path, "w") as f:
            f.write(flight_text)
        run = subprocess.run([ARGS.render, "--replay", path, "--quiet", "--y4m", os.devnull],
                             capture_output=True, text=True, timeout=300)
        return run.returncode, run.stderr.replace(path, "FLIGHT")


def cycle_lines(text):
    return [l for l in text.splitlines() if l.startswith("cycle ")]


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(ARGS.site)
        cls.downloads = tempfile.mkdtemp(prefix="zs-web-")
        cls.driver = chromium(640, 480, cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def open(self, fragment=""):
        self.driver.get("about:blank")
        self.driver.get_log("browser")  # only this page's lines count
        self.driver.get(self.server.url(fragment))
        self.wait_for("Module.zoomscapeState.firstFrameMs !== null", 20, "a first frame")

    def state(self):
        return self.driver.execute_script("return Module.zoomscapeState")

    def wait_for(self, condition, seconds, what):
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                if self.driver.execute_script("return !!(%s)" % condition):
                    return
            except Exception:
                pass
            time.sleep(0.1)
        self.fail("no %s within %d s; page state %s" % (what, seconds, json.dumps(self.state_or_none())))

    def state_or_none(self):
        try:
            return self.state()
        except Exception:
            return None

    def flight(self):
        return self.driver.execute_script(
            "return Module.FS.readFile('/flight.txt', {encoding: 'utf8'})")

    def wait_cycles(self, count, seconds=60):
        self.wait_for("Module.FS.readFile('/flight.txt', {encoding: 'utf8'})"
                      ".split('\\n').filter(l => l.startsWith('cycle ')).length >= %d" % count,
                      seconds, "%d finished cycles" % count)

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    @staticmethod
    def png_data(png):
        data, at = b"", 8
        while at < len(png):
            length, kind = struct.unpack(">I4s", png[at:at + 8])
            if kind == b"IDAT":
                data += png[at + 8:at + 8 + length]
            at += 12 + length
        return data

    def console_errors(self):
        return [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]

    def test_loads_without_error_and_the_picture_moves(self):
        self.open("#seed=7")
        first = self.state()
        self.assertEqual(first["seed"], 7)
        # The screen detail's picture for 640x480: 1.2 times as wide in the canvas's
        # proportions, 768 wide (three tiles) and 576 high (three tiles of 192).
        self.assertEqual(first["picture"], "768x576")
        shot = self.driver.get_screenshot_as_png()
        time.sleep(1.5)
        later = self.state()
        self.assertGreater(later["frames"] - first["frames"], 20, "frames presented")
        self.assertNotEqual(shot, self.driver.get_screenshot_as_png(), "the picture changes")
        self.assertEqual(self.console_errors(), [])
        self.assertEqual(later["problems"], [])

        # F12: the frame as a PNG of the canvas's size, saved as a download.
        for f in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, f))
        self.keys(Keys.F12)
        self.wait_for("Module.zoomscapeState.lastShot", 10, "the frame shot")
        shot_name = self.state()["lastShot"]["name"]
        self.assertRegex(shot_name, r"^zoomscape-\d{8}-\d{6}\.png$")
        path = os.path.join(self.downloads, shot_name)
        for _ in range(100):
            if os.path.exists(path):
                break
            time.sleep(0.1)
        with open(path, "rb") as f:
            png = f.read()
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", png[16:24]), (640, 480))
        # Not a cleared buffer: the rows through the middle, where the picture starts, hold
        # more than a few byte values (filtered, a row is 1 + 640 x 4 bytes).
        rows = zlib.decompress(self.png_data(png))
        self.assertGreater(len(set(rows[235 * 2561:245 * 2561])), 16)
        if ARGS.shot:
            # The README's picture: the zoom a few seconds in, at its fastest.
            self.keys(Keys.ARROW_UP, Keys.ARROW_UP, Keys.ARROW_UP)
            self.wait_for("Module.zoomscapeState.cycles >= 8", 60, "eight cycles")
            self.wait_for("document.getElementById('notice').textContent === ''", 10,
                          "the notice to go")
            self.driver.save_screenshot(ARGS.shot)

    def test_the_windows_keys(self):
        self.open("#seed=9")
        self.keys(Keys.ARROW_UP, Keys.ARROW_UP)
        self.wait_for("Module.zoomscapeState.notices.includes('speed 3')", 5, "speed 3")
        self.keys(Keys.ARROW_DOWN)
        self.wait_for("Module.zoomscapeState.notices.slice(-1)[0] === 'speed 2'", 5, "speed 2")
        self.keys("a")
        self.wait_for("Module.zoomscapeState.notices.includes('autopilot off')", 5, "autopilot off")
        self.keys("p")
        self.wait_for("Module.zoomscapeState.notices.includes('paused')", 5, "the pause")
        frames = self.state()["frames"]
        time.sleep(0.5)
        self.assertEqual(self.state()["frames"], frames, "no frame while paused")
        # A step is one call of the engine's frame: one frame, or at the end of a cycle its
        # last strip's and the upload frames of a 768x576 picture: nine tiles, two a frame
        # at the screen pace.
        self.keys("s")
        self.wait_for("Module.zoomscapeState.frames > %d" % frames, 5, "the step")
        time.sleep(0.5)
        self.assertIn(self.state()["frames"] - frames, (1, 6))
        self.keys("p")
        self.wait_for("Module.zoomscapeState.frames > %d" % (frames + 10), 5, "frames again")
        flight = self.flight()
        self.assertRegex(flight, r"\nchange \d+ \d+ speed 3\n(.*\n)*change \d+ \d+ speed 2\n")
        self.assertRegex(flight, r"\npause \d+ \d+\nresume \d+ \d+\n")

    def test_a_finger_steers(self):
        # A finger held at the left edge, half way up: once the first cycles have zoomed into
        # the centre, the source window sits at the picture's left edge (clamped), half way.
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": True, "maxTouchPoints": 1})
        self.open("#seed=21")
        self.keys(Keys.ARROW_UP, Keys.ARROW_UP, Keys.ARROW_UP)
        touch = {"x": 20, "y": 240}
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchStart", "touchPoints": [touch]})
        deadline = time.time() + 60
        while time.time() < deadline and len(cycle_lines(self.flight())) < 6:
            touch["x"] = 41 - touch["x"]  # a move must move; both are beyond the clamp
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                        {"type": "touchMove", "touchPoints": [touch]})
            time.sleep(0.3)
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchEnd", "touchPoints": []})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        focus = [" ".join(l.split()[2:5]) for l in cycle_lines(self.flight())]
        self.assertEqual(focus[:6], ["focus 192 144"] * 3 + ["focus 1 144"] * 3)

    def test_the_canvas_has_the_devices_pixels(self):
        # At a pixel ratio of 2 the 640x480 page draws 1280x960 pixels, and the picture is
        # the screen detail's for them: 1536 wide (six tiles), 1152 high (six of 192).
        driver = chromium(640, 480, self.downloads, ratio=2)
        try:
            driver.get(self.server.url("#seed=5"))
            deadline = time.time() + 20
            while driver.execute_script("return Module.zoomscapeState.firstFrameMs") is None:
                self.assertLess(time.time(), deadline, "no first frame")
                time.sleep(0.1)
            size = driver.execute_script(
                "const c = document.getElementById('zoom'); return [c.width, c.height,"
                " c.clientWidth, c.clientHeight]")
            self.assertEqual(size, [1280, 960, 640, 480])
            flight = driver.execute_script(
                "return Module.FS.readFile('/flight.txt', {encoding: 'utf8'})")
            self.assertIn("\nsegment seed 5 picture 1536x1152 window 1280x960 ", flight)
        finally:
            driver.quit()

    def test_the_picture_follows_the_canvas_size(self):
        # A new page size takes effect at the next cycle start: a build of its own when it
        # calls for another picture (a new segment, the speed kept), a window change in the
        # running segment when the picture stays. The flight replays in the renderer.
        self.open("#seed=31")
        self.keys(Keys.ARROW_UP, Keys.ARROW_UP, Keys.ARROW_UP)
        self.wait_cycles(2)
        sizes = [
            # page size, picture, builds so far
            ((800, 600), "1024x768", 2),   # 960 wide rounds to four tiles; 768 is three
            ((800, 601), "1024x768", 2),   # 769 high is within 4 % of the three tiles
            ((640, 480), "768x576", 3),
        ]
        try:
            for (width, height), picture, builds in sizes:
                cycles = len(cycle_lines(self.flight()))
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                            {"width": width, "height": height,
                                             "deviceScaleFactor": 1, "mobile": False})
                self.wait_cycles(cycles + 2)
                state = self.state()
                self.assertEqual((state["picture"], state["builds"]), (picture, builds),
                                 "at %dx%d" % (width, height))
                self.assertEqual(self.driver.execute_script(
                    "const c = document.getElementById('zoom'); return [c.width, c.height]"),
                    [width, height])
        finally:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                        {"width": 640, "height": 480, "deviceScaleFactor": 1,
                                         "mobile": False})
        flight = self.flight()
        segments = [l for l in flight.splitlines() if l.startswith("segment ")]
        self.assertEqual([" ".join(l.split()[3:]) for l in segments], [
            "picture 768x576 window 640x480 speed 1 steer linear filter nearest grown 9 pace screen",
            "picture 1024x768 window 800x600 speed 4 steer linear filter nearest grown 9 pace screen",
            "picture 768x576 window 640x480 speed 4 steer linear filter nearest grown 9 pace screen",
        ])
        self.assertRegex(flight, r"\nchange \d+ \d+ window 800x601\n")
        self.assertEqual(replay_in_renderer(flight), (0, ""))

    def test_a_seed_gives_the_renderers_pictures_cycle_for_cycle(self):
        # The page's focus path and hashes, under the seed from the address, as a flight the
        # renderer makes again picture by picture.
        self.open("#seed=4242")
        self.keys(Keys.ARROW_UP, Keys.ARROW_UP, Keys.ARROW_UP)
        self.wait_cycles(6)
        lines = self.flight().splitlines()
        segment = [l for l in lines if l.startswith("segment ")]
        self.assertEqual(len(segment), 1)
        # Grown nine cycles: the speck, doubling each cycle, then spans the 768 pixels.
        self.assertRegex(segment[0], r"^segment seed 4242 picture 768x576 window 640x480 speed 1 "
                                     r"steer linear filter nearest grown 9 pace screen$")
        cycles = cycle_lines("\n".join(lines))
        flight = ["zoomscape-flight 1", "program test 1",
                  "segment seed 4242 picture 768x576 window 640x480 speed 4 steer linear "
                  "filter nearest grown 9 pace screen"] + cycles[:6]
        status, errors = replay_in_renderer("\n".join(flight) + "\n")
        self.assertEqual((status, errors), (0, ""))

    def test_a_desktop_flight_replays_and_a_changed_digit_is_named(self):
        # Flights of the window: at the low detail (768x512, the detail pace), and at the
        # screen detail of a 640x480 window (768x576, the screen pace, grown nine cycles),
        # steered by xdotool to the four corners. The page replays each at its recorded
        # picture, whatever its own canvas asks for.
        fixtures = [("desktop.flight.txt", "picture 768x512 window 640x480 speed 4 steer linear "
                                           "filter nearest grown 0\n"),
                    ("desktop-screen.flight.txt", "picture 768x576 window 640x480 speed 4 steer "
                                                  "linear filter nearest grown 9 pace screen\n")]
        for name, segment in fixtures:
            with self.subTest(fixture=name):
                with open(os.path.join(HERE, name)) as f:
                    flight = f.read()
                self.assertIn(segment, flight)
                self.assertEqual(replay_in_renderer(flight), (0, ""), "the fixture is a good flight")
                cycles = len(cycle_lines(flight))
                self.open()
                self.driver.get(deflated_link(self.server.url(), flight))
                self.wait_for("Module.zoomscapeState.notices.some(n => n.startsWith('replayed '))",
                              120, "end of the replay")
                state = self.state()
                self.assertIn("replayed %d cycles, every picture as recorded" % cycles,
                              state["notices"])
                self.assertEqual(state["problems"], [])
                self.assertEqual(state["picture"], segment.split()[1])
                self.assertEqual(self.console_errors(), [])
                # The page records the replay as its own flight, the segment as it was.
                self.assertIn("\nsegment seed ", self.flight())
                self.assertIn(segment, self.flight())
        with open(os.path.join(HERE, "desktop.flight.txt")) as f:
            desktop = f.read()

        # One digit of cycle 2's hash changed, in a file handed to the page.
        changed = re.sub(r"^(cycle 2 focus \d+ \d+ hash )(.)",
                         lambda m: m.group(1) + ("1" if m.group(2) != "1" else "2"),
                         desktop, count=1, flags=re.M)
        path = os.path.join(self.downloads, "changed.flight.txt")
        with open(path, "w") as f:
            f.write(changed)
        self.driver.find_element(By.ID, "open").send_keys(path)
        self.wait_for("Module.zoomscapeState.problems.length > 0", 60, "the problem line")
        problem = "changed.flight.txt: cycle 2 of segment 1: picture differs from the recording"
        self.assertEqual(self.state()["problems"], [problem])
        self.assertEqual(self.driver.find_element(By.ID, "problem").text, problem)
        # The zoom goes on as a fresh flight.
        frames = self.state()["frames"]
        time.sleep(1)
        self.assertGreater(self.state()["frames"], frames)
        self.assertNotIn("cycle", self.flight().split("segment", 1)[1].split("\n", 1)[0])

    def test_a_flight_of_two_segments_names_the_cycle_as_the_renderer_does(self):
        with open(os.path.join(HERE, "desktop.flight.txt")) as f:
            desktop = f.read()
        body = desktop[desktop.index("segment "):desktop.index("end\n")]
        first = len(cycle_lines(body))
        two = desktop.replace("end\n", body + "end\n")
        # Cycle 2 of the second segment, changed in its last digit.
        lines = two.splitlines(keepends=True)
        at = [i for i, l in enumerate(lines) if l.startswith("cycle 2 ")][1]
        lines[at] = lines[at][:-2] + ("0" if lines[at][-2] != "0" else "1") + "\n"
        changed = "".join(lines)
        status, errors = replay_in_renderer(changed)
        where = "cycle 2 of segment 2 (cycle %d of the flight)" % (first + 2)
        self.assertEqual((status, errors), (1, "zoomscape-render: FLIGHT: %s: picture differs "
                                               "from the recording\n" % where))
        self.open()
        path = os.path.join(self.downloads, "two.flight.txt")
        with open(path, "w") as f:
            f.write(changed)
        self.driver.find_element(By.ID, "open").send_keys(path)
        self.wait_for("Module.zoomscapeState.problems.length > 0", 120, "the problem line")
        self.assertEqual(self.state()["problems"],
                         ["two.flight.txt: %s: picture differs from the recording" % where])
        self.assertEqual(self.state()["notices"], ["replaying two.flight.txt"])

    def test_a_flight_flown_in_the_page_replays_in_the_renderer_and_by_its_link(self):
        self.open()
        self.keys(Keys.ARROW_UP, Keys.ARROW_UP, Keys.ARROW_UP)
        canvas = self.driver.find_element(By.ID, "zoom")
        # Steer to four places, a few cycles each, the way a hand would.
        for x, y in [(-200, -150), (180, 120), (220, -160), (-120, 140)]:
            for step in range(8):
                ActionChains(self.driver).move_to_element_with_offset(
                    canvas, x * (step + 1) // 8, y * (step + 1) // 8).perform()
                time.sleep(0.15)
            time.sleep(0.8)
        self.wait_cycles(8)
        self.keys("p")
        self.wait_for("Module.zoomscapeState.notices.includes('paused')", 5, "the pause")
        for f in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, f))
        self.driver.find_element(By.ID, "download").click()
        deadline = time.time() + 10
        files = []
        while time.time() < deadline and not files:
            files = [f for f in os.listdir(self.downloads) if f.endswith(".flight.txt")]
            time.sleep(0.1)
        self.assertEqual(len(files), 1, "the downloaded flight")
        with open(os.path.join(self.downloads, files[0])) as f:
            recorded = f.read()
        self.assertEqual(recorded, self.flight())
        self.assertRegex(recorded, r"^zoomscape-flight 1\nprogram zoomscape-web \d+\.\d+\nsegment ")
        focuses = {tuple(l.split()[3:5]) for l in cycle_lines(recorded)}
        self.assertGreater(len(focuses), 2, "the pointer steered: " + recorded)
        self.assertIn("\nchange ", recorded)
        self.assertEqual(replay_in_renderer(recorded), (0, ""))

        # The same flight by its link.
        self.driver.find_element(By.ID, "share").click()
        self.wait_for("Module.zoomscapeState.link !== ''", 10, "the link")
        link = self.state()["link"]
        self.assertTrue(link.startswith(self.server.url("#flight=")))
        self.driver.get("about:blank")
        self.driver.get(link)
        self.wait_for("Module.zoomscapeState.notices.some(n => n.startsWith('replayed '))", 120,
                      "end of the replay by the link")
        self.assertIn("replayed %d cycles, every picture as recorded" % len(cycle_lines(recorded)),
                      self.state()["notices"])
        self.assertEqual(self.state()["problems"], [])

    def test_bad_addresses_get_one_line_and_a_fresh_flight(self):
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        good = "zoomscape-flight 1\nprogram x 1\n"
        packed = packer.compress(good.encode()) + packer.flush()
        b64 = lambda data: base64.urlsafe_b64encode(data).decode().rstrip("=")
        cases = [
            ("#flight=<script>alert(1)</script>",
             "the link's flight is not base64url text: the link is damaged"),
            ("#flight=" + b64(packed[: len(packed) // 2]),
             "the link's flight cannot be unpacked: the link is cut short or damaged"),
            ("#flight=" + b64(zlib.compress(b"hello")[2:-4]),
             "the link's flight: line 1: "),
            ("#flight=" + b64(packed), "the link's flight holds no finished cycle"),
            ("#seed=12x", "the address's seed is not a number from 0 to 4294967295: "
                          "a seed from the clock instead"),
            ("#seed=4294967296", "the address's seed is not a number from 0 to 4294967295: "
                                 "a seed from the clock instead"),
        ]
        for fragment, message in cases:
            with self.subTest(fragment=fragment):
                self.open(fragment)
                self.wait_for("Module.zoomscapeState.problems.length > 0", 10, "the problem line")
                problems = self.state()["problems"]
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(message), problems[0])
                self.assertEqual(self.driver.execute_script("return typeof alert"), "function")
                frames = self.state()["frames"]
                time.sleep(0.5)
                self.assertGreater(self.state()["frames"], frames, "the zoom goes on")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--shot")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
