"""tarnview's servers with real clients on loopback: curl and plain sockets for HTTP, the reference
VR protocol client (python3 -m lumora vrp-client) for the VR protocol, while the host pumps."""

import os
import queue
import socket
import subprocess
import sys
import threading

import numpy as np
import pytest

import lumora
from tarnview_session import has_display, load_tarnview

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURES = os.path.join(REPO, "net", "test", "fixtures")
WORLD = os.path.join(FIXTURES, "world", "small.wrl")
ENV = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))


def free_port(kind):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.fixture
def served():
    if not has_display():
        pytest.skip("Initialize needs an X display (run the tests under xvfb-run)")
    tv = load_tarnview()
    http_port, vr_port = free_port(socket.SOCK_STREAM), free_port(socket.SOCK_DGRAM)
    tv("Initialize", {"preferences": {"HttpPort": float(http_port), "VrPort": float(vr_port)},
                      "mainpage_dir": os.path.join(FIXTURES, "mainpage")})
    world = tv("LMT3LoadScene", WORLD)
    tv("LMT3SceneOpen", world)
    try:
        yield tv, int(world), http_port, vr_port
    finally:
        tv("Cleanup")


def exchange(port, request, rounds=3000):
    """Sends request and returns everything until the server closes, pumping the host meanwhile."""
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.sendall(request)
        s.setblocking(False)
        got = b""
        for _ in range(rounds):
            lumora.pump()
            try:
                chunk = s.recv(65536)
            except BlockingIOError:
                lumora.pause(0.001)
                continue
            except ConnectionResetError:
                return got
            if not chunk:
                return got
            got += chunk
    pytest.fail(f"no end of the answer to {request[:60]!r}; got {got[:200]!r}")


def status(answer):
    return answer.split(b"\r\n", 1)[0].decode("latin-1")


def run_while_pumping(args, timeout=30.0):
    """Runs a program to its end while the host pumps, so that the servers answer it."""
    p = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENV)
    rounds = int(timeout / 0.005)
    for _ in range(rounds):
        if p.poll() is not None:
            break
        lumora.pause(0.005)
    else:
        p.kill()
        pytest.fail(f"{args[0]} did not finish")
    return p.returncode, p.stdout.read(), p.stderr.read()


def test_curl_fetches_the_world_text(served):
    _, world, http_port, _ = served
    code, out, err = run_while_pumping(["curl", "-s", "-i", f"http://127.0.0.1:{http_port}/worlds/{world}/world.wrl"])
    assert code == 0, err
    assert status(out) == "HTTP/1.1 200 OK"
    assert b"\r\nContent-type: model/vrml\r\n" in out
    assert b"DEF Mover Transform" in out


@pytest.mark.parametrize("request_bytes, expected", [
    (b"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 301 Moved Permanently"),
    (b"POST /index.html HTTP/1.1\r\n\r\n", "HTTP/1.1 501 Not Implemented"),
    (b"GET /../outside/secret.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"),
    (b"GET /%2e%2e/outside/secret.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"),
    (b"GET /escape.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"),
    (b"GET / HTTP/1.1\r\nBig: " + b"x" * 4000 + b"\r\n\r\n", "HTTP/1.1 431 Request Header Fields Too Large"),
    (b"GET /" + b"p" * 4000 + b" HTTP/1.1\r\n\r\n", "HTTP/1.1 414 Request-URI Too Large"),
    (b"GET /\r\n\r\n", ""),
    (bytes(range(256)), ""),
], ids=["root", "post", "dot_dot", "encoded_dot_dot", "symlink_out", "huge_header", "huge_path", "two_words",
        "binary"])
def test_bad_requests_get_their_status_and_the_server_goes_on(served, request_bytes, expected):
    _, world, http_port, _ = served
    assert status(exchange(http_port, request_bytes)) == expected
    assert status(exchange(http_port, f"GET /worlds/{world}/index.html HTTP/1.1\r\n\r\n".encode())) == "HTTP/1.1 200 OK"


def test_a_drawnow_pass_serves_a_request_without_the_timer(served):
    tv, world, http_port, _ = served
    with socket.create_connection(("127.0.0.1", http_port)) as s:
        s.sendall(b"GET /worldlist.html HTTP/1.1\r\n\r\n")
        s.settimeout(5)
        answer = b""
        for _ in range(100):
            tv("DrawNow")
            try:
                s.settimeout(0.01)
                chunk = s.recv(65536)
            except socket.timeout:
                continue
            if not chunk:
                break
            answer += chunk
    assert status(answer) == "HTTP/1.1 200 OK"
    assert f'<a href="/worlds/{world}/index.html"'.encode() in answer


class LineReader:
    """The lines a program prints, read on a thread so that the host can pump meanwhile."""

    def __init__(self, stream):
        self.lines = queue.Queue()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def next(self, rounds=4000):
        for _ in range(rounds):
            try:
                return self.lines.get_nowait()
            except queue.Empty:
                lumora.pause(0.002)
        pytest.fail("the client printed nothing more")


def test_the_reference_client_follows_changes_from_the_host(served):
    tv, world, _, vr_port = served
    client = subprocess.Popen([sys.executable, "-m", "lumora", "vrp-client", "127.0.0.1", str(vr_port), str(world),
                               "--messages", "4"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=ENV)
    try:
        lines = LineReader(client.stdout)
        assert lines.next() == f"seq=1 Hello word=0x56520410 /worlds/{world}/world.wrl"
        assert tv("GetRemoteCount", world) == 1.0
        tv("LMT3SetField", world, ["Mover"], ["translation"], [np.array([1.0, 2.0, 3.5])])
        assert lines.next() == "seq=2 FieldChanged Mover.translation SFVec3f [1.0, 2.0, 3.5]"
        tv("SetWatch", world, "Mover", "translation", 1.0)
        assert lines.next() == "seq=3 WatchChanged Mover.translation on"
        tv("Reload", world)
        assert lines.next() == "seq=4 WorldReloaded world.wrl"
        assert lines.next() is None  # four messages: the client said bye and ended
        assert client.wait(timeout=30) == 0
        for _ in range(200):
            if tv("GetRemoteCount", world) == 0.0:
                break
            lumora.pause(0.005)
        assert tv("GetRemoteCount", world) == 0.0
    finally:
        client.kill()
        client.wait()


def test_a_scene_link_block_tells_the_reference_client_each_value_it_writes(served):
    tv, world, _, vr_port = served
    client = subprocess.Popen([sys.executable, "-m", "lumora", "vrp-client", "127.0.0.1", str(vr_port), str(world),
                               "--messages", "4"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=ENV)
    try:
        lines = LineReader(client.stdout)
        assert lines.next().startswith("seq=1 Hello ")
        m = lumora.Model(step=0.5, stop=1)
        src = m.add(lumora.blocks.Function(lambda t: [t, 2 * t, 0.5]))
        m.connect(src, m.add(lumora.blocks.SceneLink(world, inputs=[("Mover", "translation")], tarnview=tv)))
        m.run(progress=False)
        # One notification a step, in step order, with the value written at that step.
        for seq, t in [(2, 0.0), (3, 0.5), (4, 1.0)]:
            assert lines.next() == f"seq={seq} FieldChanged Mover.translation SFVec3f [{t}, {2 * t}, 0.5]"
        assert lines.next() is None
        assert client.wait(timeout=30) == 0
    finally:
        client.kill()
        client.wait()


@pytest.mark.parametrize("world_text, expected", [
    ("2", "seq=1 Error World does not exist, is closed or not accessible"),
    ("x", "seq=1 Error World does not exist, is closed or not accessible"),
])
def test_the_reference_client_is_told_when_a_world_cannot_be_followed(served, world_text, expected):
    _, _, _, vr_port = served
    code, out, err = run_while_pumping([sys.executable, "-m", "lumora", "vrp-client", "127.0.0.1", str(vr_port),
                                        world_text, "--idle", "20"])
    assert code == 1, err
    assert out.decode().splitlines() == [expected]


def test_serve_switches_remote_view_on_and_gives_the_page_address(served, capsys):
    tv, world, http_port, _ = served
    url = lumora.serve(world, http_port=http_port, host="127.0.0.1")
    assert url == f"http://127.0.0.1:{http_port}/worlds/{world}/index.html"
    assert capsys.readouterr().out == url + "\n"
    assert tv("GetSceneProperty", world, "RemoteView") == "on"
    page = exchange(http_port, f"GET /worlds/{world}/index.html HTTP/1.1\r\n\r\n".encode())
    assert status(page) == "HTTP/1.1 200 OK"
    assert b'<param name="world" value="%d">' % world in page


class LiveClient:
    """A minimal WebSocket client on a plain socket: the upgrade, then unmasked text frames from
    the server, read while the host pumps."""

    KEY = "dGhlIHNhbXBsZSBub25jZQ=="

    def __init__(self, port, path):
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {self.KEY}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        self.sock.setblocking(False)
        self.pending = b""
        self._read_until(lambda: b"\r\n\r\n" in self.pending)
        self.head, _, self.pending = self.pending.partition(b"\r\n\r\n")

    def _read_until(self, enough, rounds=2000):
        for _ in range(rounds):
            if enough():
                return
            lumora.pump()
            try:
                chunk = self.sock.recv(65536)
            except BlockingIOError:
                lumora.pause(0.001)
                continue
            if not chunk:
                return
            self.pending += chunk

    def _frame_end(self):
        if len(self.pending) < 2:
            return None
        length, start = self.pending[1] & 0x7F, 2
        if length == 126:
            if len(self.pending) < 4:
                return None
            length, start = int.from_bytes(self.pending[2:4], "big"), 4
        return (start, start + length) if len(self.pending) >= start + length else None

    def next_json(self):
        import json
        self._read_until(lambda: self._frame_end() is not None)
        bounds = self._frame_end()
        assert bounds is not None, f"no frame; got {self.pending[:80]!r}"
        assert self.pending[0] == 0x81, "not a whole text frame"
        payload, self.pending = self.pending[bounds[0]:bounds[1]], self.pending[bounds[1]:]
        return json.loads(payload)

    def close(self):
        self.sock.close()


def test_a_browser_on_the_live_channel_follows_a_field_set_from_python(served):
    tv, world, http_port, _ = served
    client = LiveClient(http_port, f"/worlds/{world}/live")
    try:
        assert status(client.head) == "HTTP/1.1 101 Switching Protocols"
        assert client.next_json() == {"type": "hello", "world": world, "url": f"/worlds/{world}/world.wrl"}
        # GetRemoteCount counts the VR protocol's clients; a browser on the live channel is not one.
        assert tv("GetRemoteCount", world) == 0.0
        tv("LMT3SetField", world, ["Mover"], ["translation"], [np.array([1.0, 2.0, 3.5])])
        assert client.next_json() == {"type": "fieldChanged", "node": "Mover", "field": "translation",
                                      "fieldType": "SFVec3f", "value": [1, 2, 3.5]}
        # The VR protocol server still runs behind the channel, and plain pages are still served.
        assert status(exchange(http_port, b"GET /worldlist.html HTTP/1.0\r\n\r\n")) == "HTTP/1.1 200 OK"
    finally:
        client.close()


def test_a_watched_field_moved_by_a_route_reaches_the_browser_in_the_next_pass(served):
    tv, _, http_port, _ = served
    world = int(tv("LMT3LoadScene", os.path.join(FIXTURES, "world", "routed.wrl")))
    tv("LMT3SceneOpen", world)
    tv("SetWatch", world, "Mover", "translation", 1.0)
    client = LiveClient(http_port, f"/worlds/{world}/live")
    try:
        assert client.next_json()["type"] == "hello"
        lumora.pause(0.05)  # a pass or two: the field's value as the page loaded it
        # Only the interpolator is written; the route moves the box.
        tv("LMT3SetField", world, ["Path"], ["set_fraction"], [np.array([0.5])])
        assert client.next_json() == {"type": "fieldChanged", "node": "Mover", "field": "translation",
                                      "fieldType": "SFVec3f", "value": [2, 0, 0]}
    finally:
        client.close()
