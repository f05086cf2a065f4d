"""python3 -m lumora render: headless pictures of worlds, read back from the PNG files written."""

import os
import struct
import subprocess
import sys
import zlib

import pytest

from helpers import CORPUS, REPO

ENV = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
ENV.pop("DISPLAY", None)   # the renderer needs no display


def lumora_render(*args):
    return subprocess.run([sys.executable, "-m", "lumora", "render", *args], cwd=REPO, env=ENV,
                          capture_output=True, text=True, timeout=120)


def read_png(path):
    """(width, height, rows of RGBA bytes) of an unfiltered 8-bit RGBA PNG, as the renderer writes."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color_type = struct.unpack(">IIBB", body[:10])
            assert (depth, color_type) == (8, 6)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 4 * width
    rows = [raw[y * stride:(y + 1) * stride] for y in range(height)]
    assert all(row[0] == 0 for row in rows), "rows are written unfiltered"
    return width, height, [row[1:] for row in rows]


def pixel(rows, x, y):
    return tuple(rows[y][4 * x:4 * x + 3])


def test_render_writes_the_picture(tmp_path):
    world = tmp_path / "box.wrl"
    world.write_text("#VRML V2.0 utf8\nBackground { skyColor 0 0 1 }\n"
                     "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } }"
                     " geometry Box { } }\n")
    out = tmp_path / "box.png"
    result = lumora_render(str(world), str(out), "--size", "80x60")
    assert result.returncode == 0, result.stderr
    width, height, rows = read_png(out)
    assert (width, height) == (80, 60)
    assert pixel(rows, 40, 30) == (255, 0, 0)
    assert pixel(rows, 1, 1) == (0, 0, 255)


def test_render_a_corpus_world(tmp_path):
    out = tmp_path / "head.png"
    result = lumora_render(os.path.join(CORPUS, "vrml_2", "kings_head.wrl"), str(out), "--size", "64x48")
    assert result.returncode == 0, result.stderr
    width, height, rows = read_png(out)
    background = pixel(rows, 0, 0)
    covered = sum(pixel(rows, x, y) != background for y in range(height) for x in range(width))
    assert width * height // 12 < covered < width * height // 2


@pytest.mark.parametrize("size", ["0x10", "10", "axb", "9000x10", "10x-3"])
def test_bad_size_is_refused(tmp_path, size):
    result = lumora_render(os.path.join(CORPUS, "vrml_2", "cones.wrl"), str(tmp_path / "x.png"), "--size", size)
    assert result.returncode == 2
    assert "--size" in result.stderr
    assert not (tmp_path / "x.png").exists()


def test_missing_world_is_one_line_of_error(tmp_path):
    result = lumora_render(str(tmp_path / "nothere.wrl"), str(tmp_path / "x.png"))
    assert result.returncode == 1
    assert result.stderr.startswith("lumora render: ")
    assert len(result.stderr.strip().splitlines()) == 1
    assert not (tmp_path / "x.png").exists()


ANIMATED = """#VRML V2.0 utf8
Viewpoint { position 0 0 10 description "Front" }
DEF Side Viewpoint { position 0 0 10 orientation 0 1 0 1.5708 }
DEF Clock TimeSensor { cycleInterval 10 startTime 1 }
DEF Mover PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 20 0 0 ] }
DEF T Transform { children Shape { appearance Appearance { material Material { diffuseColor 0 0 0
  emissiveColor 1 0 0 } } geometry Box { } } }
Transform { translation -10 0 10 children Shape { appearance Appearance { material Material {
  diffuseColor 0 0 0 emissiveColor 0 1 0 } } geometry Box { } } }
ROUTE Clock.fraction_changed TO Mover.set_fraction
ROUTE Mover.value_changed TO T.set_translation
"""


@pytest.mark.parametrize("options, centre", [
    ([], (255, 0, 0)),
    (["--viewpoint", "Front"], (255, 0, 0)),
    (["--viewpoint", "Side"], (0, 255, 0)),
    (["--time", "0.5"], (255, 0, 0)),    # before the clock starts
    (["--time", "6"], (0, 0, 0)),        # half way: the red box went to x = 10
])
def test_viewpoint_and_time_options(tmp_path, options, centre):
    world = tmp_path / "two.wrl"
    world.write_text(ANIMATED)
    out = tmp_path / "two.png"
    result = lumora_render(str(world), str(out), "--size", "32x32", *options)
    assert result.returncode == 0, result.stderr
    _, _, rows = read_png(out)
    assert pixel(rows, 16, 16) == centre


def test_unknown_viewpoint_is_an_error(tmp_path):
    world = tmp_path / "two.wrl"
    world.write_text(ANIMATED)
    result = lumora_render(str(world), str(tmp_path / "x.png"), "--viewpoint", "Nowhere")
    assert result.returncode == 1
    assert "Nowhere" in result.stderr
    assert not (tmp_path / "x.png").exists()


def test_frames_times_an_orbit_and_writes_no_picture(tmp_path):
    result = lumora_render(os.path.join(CORPUS, "vrml_2", "cones.wrl"), "--frames", "3", "--size", "64x48")
    assert result.returncode == 0, result.stderr
    last = result.stdout.strip().splitlines()[-1]
    assert last.startswith("frames/s: ")
    assert float(last.split(":")[1]) > 0
    assert not list(tmp_path.iterdir())


@pytest.mark.parametrize("args", [["--frames", "0"], ["--frames", "x"], []])
def test_frames_or_a_picture_is_needed(args):
    result = lumora_render(os.path.join(CORPUS, "vrml_2", "cones.wrl"), *args)
    assert result.returncode == 2
