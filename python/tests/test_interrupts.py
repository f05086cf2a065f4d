"""Ctrl+C while a module call runs: the module learns of it at once, and Python raises KeyboardInterrupt.

The module call holds the Python lock, so nothing in this process can send the signal or serve a slow
answer while it runs: small helper processes do both, each ending by itself within a bounded time.
"""

import os
import subprocess
import sys

import pytest

import lumora

from tarnview_session import has_display, load_tarnview, run

# Sends SIGINT to the process given, after the delay given.
INTERRUPTER = "import os, signal, sys, time; time.sleep(float(sys.argv[2])); os.kill(int(sys.argv[1]), signal.SIGINT)"

# An http server for one request that answers one byte every 0.2 s (at most about 34 s in all), and
# sends SIGINT to its parent after the number of bytes given (0: never). It prints its port when it
# listens and the number of bytes it got out when it ends.
SLOW_SERVER = r"""
import os, signal, socket, sys, time
interrupt_after = int(sys.argv[1])
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
listener.settimeout(30)
print(listener.getsockname()[1], flush=True)
sent = 0
try:
    connection, _ = listener.accept()
    connection.settimeout(30)
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = connection.recv(4096)
        if not chunk:
            break
        request += chunk
    for byte in b"HTTP/1.0 200 OK\r\n\r\n" + b"#VRML V2.0 utf8\n" + b" " * 134:
        connection.sendall(bytes([byte]))
        sent += 1
        if sent == interrupt_after:
            os.kill(os.getppid(), signal.SIGINT)
        time.sleep(0.2)
except OSError:
    pass
print(sent, flush=True)
"""
ANSWER_BYTES = 19 + 16 + 134


@pytest.fixture
def interrupter():
    """Starts a process that interrupts this one after a delay; it is waited for at the end."""
    started = []

    def start(delay):
        started.append(subprocess.Popen([sys.executable, "-c", INTERRUPTER, str(os.getpid()), str(delay)]))

    yield start
    for process in started:
        process.wait(timeout=30)


def test_a_module_waiting_for_long_stops_at_ctrl_c(lumtest, interrupter):
    interrupter(0.3)
    with pytest.raises(KeyboardInterrupt):
        lumtest("waitinterrupt", 20.0)
    # It stopped at the interrupt, not at the end of its 20 s.
    assert lumtest("waited") < 10.0


def test_an_interrupt_does_not_outlive_its_call(lumtest, interrupter):
    interrupter(0.2)
    with pytest.raises(KeyboardInterrupt):
        lumtest("waitinterrupt", 20.0)
    assert lumtest("waitinterrupt", 0.05) is False


def test_without_ctrl_c_a_wait_runs_its_course(lumtest):
    assert lumtest("waitinterrupt", 0.05) is False
    assert lumtest("waited") == pytest.approx(0.05)


@pytest.fixture
def slow_server():
    """Starts the slow http server; returns (url, process). The process has ended when the test ends."""
    started = []

    def start(interrupt_after=0):
        process = subprocess.Popen([sys.executable, "-c", SLOW_SERVER, str(interrupt_after)],
                                   stdout=subprocess.PIPE, text=True)
        started.append(process)
        port = int(process.stdout.readline())
        return f"http://127.0.0.1:{port}/slow.wrl", process

    yield start
    for process in started:
        process.wait(timeout=40)


def bytes_sent(process):
    """How many bytes the slow server got out before the client went away (or it was done)."""
    return int(process.communicate(timeout=40)[0].strip())


@pytest.fixture
def tarnview_with_fetch_timeout():
    """tarnview started with a FetchTimeout preference (deployed: no servers)."""
    if not has_display():
        pytest.skip("Initialize needs an X display (run the tests under xvfb-run)")
    tv = load_tarnview()

    def start(seconds):
        run(tv, "Initialize", {"isdeployed": True, "preferences": {"FetchTimeout": seconds}})
        return tv

    yield start
    run(tv, "Cleanup")


def test_loading_from_a_server_that_trickles_stops_at_the_fetch_timeout(tarnview_with_fetch_timeout, slow_server):
    tv = tarnview_with_fetch_timeout(1.0)
    url, server = slow_server()
    world = tv("LMT3LoadScene", url)
    with pytest.warns(lumora.HostWarning, match="fetch deadline of 1 seconds"):
        with pytest.raises(lumora.HostError) as caught:
            tv("LMT3SceneOpen", world)
    assert caught.value.identifier == "VR:vrmlfileerror"
    assert "not complete within the fetch deadline of 1 seconds" in caught.value.message
    assert bytes_sent(server) < ANSWER_BYTES
    tv("LMT3RemoveScene", world)


def test_loading_from_a_server_that_trickles_stops_at_ctrl_c(tarnview_with_fetch_timeout, slow_server):
    tv = tarnview_with_fetch_timeout(0)  # no overall limit: only the interrupt ends the fetch
    url, server = slow_server(interrupt_after=3)
    world = tv("LMT3LoadScene", url)
    # The library's warning about the stopped fetch reaches Python while the interrupt is pending, so
    # Python may act on the interrupt there instead of showing it: only the KeyboardInterrupt is sure.
    with pytest.raises(KeyboardInterrupt):
        tv("LMT3SceneOpen", world)
    # The client left at once: the server got out only a byte or two more before it noticed.
    assert bytes_sent(server) <= 3 + 5
    assert tv("LMT3SceneValid", world) is True
    tv("LMT3RemoveScene", world)
