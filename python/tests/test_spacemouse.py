"""lumora.SpaceMouse over pucklink.qlx, with a serial 3-D mouse emulated on a pseudo-terminal."""

import os
import select
import subprocess
import sys

import numpy as np
import pytest

import lumora


# The device side runs in a process of its own: a module call keeps this interpreter busy while the
# device must answer.
_DEVICE = r"""
import os, select, sys
master = int(sys.argv[1])
after_modes = sys.argv[2].encode() if len(sys.argv) > 2 else b""
pending = b""
while True:
    ready, _, _ = select.select([master, sys.stdin], [], [], 5)
    if not ready or sys.stdin in ready:
        break
    try:
        pending += os.read(master, 256)
    except OSError:
        break
    while b"\r" in pending:
        command, pending = pending.split(b"\r", 1)
        print(command.decode(), flush=True)
        answer = b"vQ MAGELLAN\r" if command == b"vQ" else (b"b\r" + after_modes if command == b"b9" else command + b"\r")
        os.write(master, answer)
"""


class Emulator:
    """Answers the identification, echoes commands and sends the lines a test gives it."""

    def __init__(self, after_modes=""):
        self.master, self.slave = os.openpty()
        self.path = os.ttyname(self.slave)
        self._process = subprocess.Popen([sys.executable, "-c", _DEVICE, str(self.master), after_modes],
                                         pass_fds=[self.master],
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self._said = b""

    def send(self, text):
        os.write(self.master, text.encode())

    def last_command(self):
        while select.select([self._process.stdout], [], [], 0.2)[0]:
            self._said += os.read(self._process.stdout.fileno(), 4096)
        return self._said.decode().split()[-1]

    def close(self):
        self._process.stdin.close()
        self._process.wait(timeout=10)
        self._process.stdout.close()
        os.close(self.master)
        os.close(self.slave)


@pytest.fixture
def mouse(monkeypatch):
    emulator = Emulator()
    monkeypatch.setenv("LUMORA_COM1", emulator.path)
    m = lumora.SpaceMouse("COM1")
    m.emulator = emulator
    yield m
    m.close()
    emulator.close()


def read_until(mouse, kind, expected):
    for _ in range(300):
        value = np.asarray(mouse.read(kind)).ravel().tolist()
        if value == expected:
            break
        select.select([], [], [], 0.002)
    return value


def test_speed_position_and_buttons(mouse):
    mouse.position_sensitivity = 0.5
    mouse.emulator.send("d800280048006800080008000\rk500\r")
    assert read_until(mouse, "SPEED", [1, 2, 3, 0, 0, 0]) == [1, 2, 3, 0, 0, 0]
    assert np.asarray(mouse.read("BUTTONS")).ravel().tolist()[:3] == [True, False, True]
    mouse.read("POSITION")
    assert np.asarray(mouse.read("POSITION")).ravel().tolist() == [2, 4, 6, 0, 0, 0]  # the state carries over


def test_initial_pose_and_modes(mouse):
    mouse.initial_position = [1, 2, 3]
    assert np.allclose(np.asarray(mouse.read("VIEWPOINT")).ravel(), [1, 2, 3, 0, 0, 1, 0])
    mouse.dominant_mode = True
    assert mouse.emulator.last_command() == "b9"
    with pytest.raises(ValueError):
        mouse.initial_rotation = [1, 2]


def test_a_missing_device(monkeypatch):
    monkeypatch.setenv("LUMORA_COM2", "/nonexistent/tty")
    with pytest.raises(lumora.HostError) as raised:
        lumora.SpaceMouse("COM2")
    assert raised.value.identifier == "VR:pucklinkerr"
    assert raised.value.message.startswith("Unable to initialize Space Mouse.")


def test_the_viewpoint_output_moves_the_bound_viewpoint(monkeypatch):
    """A model: the block's viewpoint output drives a scene-link block writing the world's Viewpoint."""
    world_file = os.path.join(os.path.dirname(__file__), "worlds", "puck_view.wrl")
    emulator = Emulator(after_modes="d800180008000800080008000\r")  # x axis 1 from the first step on
    monkeypatch.setenv("LUMORA_COM1", emulator.path)
    tv = lumora.load_module("tarnview")
    world = tv("LMT3LoadScene", world_file)
    tv("LMT3SceneOpen", world)
    try:
        row = lambda *v: np.array([v], dtype=float)
        parameters = [1.0, 3.0, row(0, 0, 10), row(0, 1, 0, np.pi / 2), 0.25, 1.0, 0.0, 0.0, 0.0, 0.0,
                      row(-100, -100, -100), row(100, 100, 100), 0.0]
        m = lumora.Model(step=0.1, stop=0.2)
        puck = m.add(lumora.blocks.Module("pucklink", "pucklink", parameters))
        link = m.add(lumora.blocks.SceneLink(world, inputs=[("Cam", "position"), ("Cam", "orientation")]))
        m.connect((puck, 0), (link, 0))
        m.connect((puck, 1), (link, 1))
        m.run()
        position, orientation = tv("LMT3GetField", world, ["Cam", "Cam"], ["position", "orientation"])
        # three steps of 2 * P * x = 0.5 along the viewpoint's own x axis, which the quarter turn
        # about y points along world -z
        assert np.allclose(np.asarray(position).ravel(), [0, 0, 8.5], atol=1e-5)
        assert np.allclose(np.asarray(orientation).ravel(), [0, 1, 0, np.pi / 2], atol=1e-5)
    finally:
        tv("LMT3SceneClose", world)
        tv("LMT3RemoveScene", world)
        emulator.close()
