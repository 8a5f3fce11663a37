#!/usr/bin/env python3
"""Figures of the web page in headless Chromium on this machine: frames per second at
1280x720 and 1920x1080, the time from load to the first frame, the bytes transferred and
their compressed size, and one 1280x1024 cycle's synthesis in the page against the native
benchmark. Run after scripts/web.sh build (and, for the native figure, a build with tests):
  web/bench/figures.py [WEBDIR] [NATIVE_SYNTHESIS_BENCH]
"""
import gzip
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
import page_test  # noqa: E402  (the tests' server and browser)

TOP = page_test.TOP
web_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build-web"))
native = sys.argv[2] if len(sys.argv) > 2 else os.path.join(TOP, "build", "bench", "synthesis",
                                                            "synthesis_bench")


def page_figures(server, width, height, seconds=6.0):
    driver = page_test.chromium(width, height, "/tmp")
    try:
        driver.get(server.url("#seed=1"))
        deadline = time.time() + 30
        while driver.execute_script("return Module.zoomscapeState.firstFrameMs") is None:
            if time.time() > deadline:
                raise RuntimeError("no first frame")
            time.sleep(0.05)
        first = driver.execute_script("return Module.zoomscapeState.firstFrameMs")
        time.sleep(1.0)
        f0, t0 = driver.execute_script("return [Module.zoomscapeState.frames, performance.now()]")
        time.sleep(seconds)
        f1, t1 = driver.execute_script("return [Module.zoomscapeState.frames, performance.now()]")
        transferred = driver.execute_script(
            "return performance.getEntriesByType('navigation').concat("
            "performance.getEntriesByType('resource')).reduce((s, e) => s + e.transferSize, 0)")
        picture = driver.execute_script("return Module.zoomscapeState.picture")
        return first, (f1 - f0) * 1000.0 / (t1 - t0), transferred, picture
    finally:
        driver.quit()


def cycle_in_page():
    import http.server
    import threading
    port = page_test.free_port()
    handler = lambda *a, **k: http.server.SimpleHTTPRequestHandler(*a, directory=web_dir, **k)
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    driver = page_test.chromium(800, 600, "/tmp")
    try:
        driver.get("http://127.0.0.1:%d/bench/cycle_bench.html" % port)
        deadline = time.time() + 120
        while driver.title != "done" and time.time() < deadline:
            time.sleep(0.2)
        return driver.execute_script("return document.getElementById('out').textContent").strip()
    finally:
        driver.quit()
        httpd.shutdown()


def native_cycle(plain):
    """The native benchmark's cycle: best and median of ten runs, in ms."""
    if not os.path.exists(native):
        return "(no %s)" % native, None
    env = dict(os.environ, ZOOMSCAPE_PLAIN_EXPAND="1" if plain else "0")
    out = subprocess.run([native, "--benchmark_filter=BM_Cycle1280x1024$",
                          "--benchmark_repetitions=10", "--benchmark_time_unit=ms"],
                         capture_output=True, text=True, env=env).stdout
    times = sorted(float(l.split()[1]) for l in out.splitlines()
                   if l.startswith("BM_Cycle1280x1024 ") and l.split()[2] == "ms")
    if not times:
        return "(no figures from %s)" % native, None
    median = times[len(times) // 2]
    return "cycle 1280x1024: median %.2f ms, best %.2f ms over %d runs" % (
        median, times[0], len(times)), median


def main():
    site = os.path.join(web_dir, "site")
    files = ["index.html", "page.js", "page.css", "zoomscape.js", "zoomscape.wasm"]
    raw = sum(os.path.getsize(os.path.join(site, f)) for f in files)
    packed = sum(len(gzip.compress(open(os.path.join(site, f), "rb").read(), 9)) for f in files)
    print("site: %d bytes, %d bytes gzip -9 (%s)" % (raw, packed, ", ".join(files)))
    page_test.ARGS = None
    server = page_test.Server(site)
    try:
        for width, height in [(1280, 720), (1920, 1080)]:
            first, fps, transferred, picture = page_figures(server, width, height)
            print("page %dx%d (picture %s): first frame %.0f ms after navigation, %.1f frames/s, "
                  "%d bytes transferred" % (width, height, picture, first, fps, transferred))
    finally:
        server.stop()
    page = cycle_in_page()
    print("in the page:  " + page)
    avx2, avx2_median = native_cycle(False)
    print("native avx2:  " + avx2)
    print("native plain: " + native_cycle(True)[0])
    page_median = re.search(r"median ([0-9.]+) ms", page)
    if page_median and avx2_median:
        print("page / native avx2: %.2f x (medians of this run)" %
              (float(page_median.group(1)) / avx2_median))


if __name__ == "__main__":
    main()
