"""Headless pictures of worlds: the scene library's renderer, run as the ``lumora-render`` program.

The renderer draws through EGL without any display, so this works on servers and in CI as well.
"""

import os
import re
import subprocess

from .errors import HostError

MAX_SIZE = 8192


def parse_size(text):
    """``"WxH"`` as ``(W, H)``; ValueError when it is not two whole numbers from 1 to MAX_SIZE."""
    match = re.fullmatch(r"\s*(\d+)\s*[xX]\s*(\d+)\s*", text)
    if not match:
        raise ValueError(f"size must be WIDTHxHEIGHT, e.g. 640x480, not {text!r}")
    width, height = int(match.group(1)), int(match.group(2))
    if not (1 <= width <= MAX_SIZE and 1 <= height <= MAX_SIZE):
        raise ValueError(f"width and height must lie between 1 and {MAX_SIZE}, not {width}x{height}")
    return width, height


def render_program():
    """The renderer program: $LUMORA_RENDER_PROGRAM, else build/bin/lumora-render next to this package."""
    given = os.environ.get("LUMORA_RENDER_PROGRAM")
    if given:
        return given
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    return os.path.join(build, "bin", "lumora-render")


def render_world(world, out, size=(640, 480), viewpoint=None, time=None):
    """Draws world into the PNG file out, size pixels (width, height): from the viewpoint of that DEF
    name or description when given (else the bound one), at world time ``time`` when given."""
    return _run([os.fspath(world), os.fspath(out)], size, viewpoint, time)


def time_frames(world, frames, size=(640, 480), viewpoint=None, time=None):
    """Draws world ``frames`` times while the camera orbits it once, writing no picture; returns the
    frame rate (frames per second)."""
    if frames < 1:
        raise ValueError(f"frames must be at least 1, not {frames}")
    lines = _run([os.fspath(world), "--frames", str(frames)], size, viewpoint, time, output=True)
    return float(lines[-1].split(":", 1)[1])


def _run(arguments, size, viewpoint, time, output=False):
    program = render_program()
    if not os.path.isfile(program):
        raise HostError("lumora:render", f"the renderer program is not built: {program}")
    width, height = size
    command = [program, *arguments, "--size", str(width), str(height)]
    if viewpoint is not None:
        command += ["--viewpoint", viewpoint]
    if time is not None:
        command += ["--time", repr(float(time))]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        message = result.stderr.strip().splitlines()
        raise HostError("lumora:render", message[-1] if message else f"the renderer failed ({result.returncode})")
    if output:
        return [line for line in result.stdout.splitlines() if line.strip()]
    return [line for line in result.stderr.splitlines() if line.strip()]
