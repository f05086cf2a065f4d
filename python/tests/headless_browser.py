"""Debian's chromium without a window, driven over its DevTools pipe: open a page, run script in it,
take a screenshot. Every wait is bounded, and the caller's pump runs meanwhile so that a server on
the host's thread can answer the browser."""

import base64
import fcntl
import json
import os
import queue
import shutil
import struct
import subprocess
import tempfile
import threading
import zlib

CANDIDATES = ("chromium", "chromium-browser", "chromium-headless-shell")


def find_chromium():
    """The browser program, or None when none is installed."""
    for name in CANDIDATES:
        path = shutil.which(name)
        if path:
            return path
    return None


class BrowserError(RuntimeError):
    pass


class HeadlessBrowser:
    """One headless browser with one page. pump(seconds) is called while waiting for answers."""

    def __init__(self, program, pump, *, width=320, height=240):
        self.pump = pump
        self.profile = tempfile.TemporaryDirectory(prefix="lumora-browser-")
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()

        def devtools_descriptors():
            # The DevTools pipe is the browser's descriptors 3 (commands in) and 4 (answers out);
            # both move above 10 first so that neither is overwritten by the other's dup2.
            commands = fcntl.fcntl(to_browser_read, fcntl.F_DUPFD, 10)
            answers = fcntl.fcntl(from_browser_write, fcntl.F_DUPFD, 10)
            os.dup2(commands, 3)
            os.dup2(answers, 4)
            os.close(commands)
            os.close(answers)

        self.process = subprocess.Popen(
            [program, "--headless", "--no-sandbox", "--disable-gpu-sandbox", "--enable-unsafe-swiftshader",
             "--use-angle=swiftshader", "--no-first-run", "--no-default-browser-check", "--disable-extensions",
             "--hide-scrollbars", "--mute-audio", f"--user-data-dir={self.profile.name}",
             f"--window-size={width},{height}", "--remote-debugging-pipe", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            close_fds=False, preexec_fn=devtools_descriptors)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._answers = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self._next_id = 0
        self.session = None
        try:
            pages = [t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page"]
            if not pages:
                raise BrowserError("the browser opened no page")
            self.session = self.call("Target.attachToTarget", targetId=pages[0]["targetId"], flatten=True,
                                     session=False)["sessionId"]
            # A fixed page size: a headless window's own size depends on the browser's version.
            self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                      mobile=False)
            self.call("Page.enable")
        except BaseException:
            self.close()
            raise

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                self._answers.put(None)
                return
            pending += chunk
            while b"\0" in pending:
                message, pending = pending.split(b"\0", 1)
                self._answers.put(json.loads(message))

    def call(self, method, *, timeout=10.0, session=True, **params):
        """Sends one DevTools command and returns its result, pumping while it waits."""
        self._next_id += 1
        request = {"id": self._next_id, "method": method, "params": params}
        if session and self.session:
            request["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(request).encode() + b"\0")
        step = 0.005
        for _ in range(int(timeout / step)):
            try:
                answer = self._answers.get_nowait()
            except queue.Empty:
                self.pump(step)
                continue
            if answer is None:
                raise BrowserError("the browser closed its DevTools pipe")
            if answer.get("id") != self._next_id:
                continue  # an event, or the answer to an earlier command given up on
            if "error" in answer:
                raise BrowserError(f"{method}: {answer['error']}")
            return answer["result"]
        raise BrowserError(f"{method}: no answer within {timeout} s")

    def open(self, url, *, timeout=10.0):
        """Loads url into the page and waits until its document has loaded."""
        self.call("Page.navigate", url=url)
        loaded = f"location.href === {json.dumps(url)} && document.readyState === 'complete'"
        if not self.wait_for(loaded, timeout=timeout):
            raise BrowserError(f"{url} did not load within {timeout} s")

    def evaluate(self, expression, *, timeout=10.0):
        """The value of a script expression in the page (promises awaited)."""
        result = self.call("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True,
                           timeout=timeout)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def wait_for(self, expression, *, timeout=10.0, step=0.05):
        """Evaluates expression until it is true; returns False when timeout passes first."""
        for _ in range(int(timeout / step)):
            if self.evaluate(expression):
                return True
            self.pump(step)
        return False

    def screenshot(self, save_as=None):
        """The page as (width, height, rows of (r, g, b) triples); the PNG is kept in save_as when given."""
        data = base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])
        if save_as is not None:
            with open(save_as, "wb") as f:
                f.write(data)
        return decode_png(data)

    def close(self):
        try:
            os.write(self._to_browser, json.dumps({"id": 0, "method": "Browser.close"}).encode() + b"\0")
        except OSError:
            pass
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_browser)
        # The browser has ended, so the reader has seen the end of the pipe.
        self._reader.join(timeout=5)
        os.close(self._from_browser)
        self.profile.cleanup()


def decode_png(data):
    """(width, height, rows of RGB triples) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    position, idat = 8, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"unexpected PNG form: depth {depth}, colour {colour}, interlace {interlace}")
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                corner = previous[i - channels] if i >= channels else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows
