"""The command line: python3 -m lumora info|convert|shell|view, on the test worlds and the corpus."""

import gzip
import json
import os
import shutil
import signal
import socket
import urllib.request
import subprocess
import sys

import pytest

from helpers import CORPUS, REPO, WORLDS as EXAMPLE_WORLDS
from tarnview_session import has_display, skip_if_not_built
from terminal import Terminal

TEST_WORLDS = os.path.join(os.path.dirname(__file__), "worlds")
LAMP_ROOM = os.path.join(TEST_WORLDS, "lamp_room.wrl")
ENV = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))

EXAMPLE_WORLD_NAMES = ["showcase.wrl"]
CORPUS_WORLDS = [
    "vrml_2/camera_orient.wrl",
    "vrml_2/cones.wrl",
    "vrml_2/empty.wrl",
    "vrml_2/inline_test.wrl",
    "vrml_2/warnings/not_enough_coords.wrl",
    "vrml_2/castle_extensions/logger_nodes.wrl",
]


def lumora_cli(*args, timeout=120):
    return subprocess.run([sys.executable, "-m", "lumora", *args], cwd=REPO, env=ENV, capture_output=True,
                          text=True, timeout=timeout)


def info(path):
    result = lumora_cli("info", "--json", path)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def test_help_lists_the_commands():
    result = lumora_cli("--help")
    assert result.returncode == 0
    for command in ("info", "convert", "shell", "view"):
        assert command in result.stdout


def test_info_names_nodes_viewpoints_and_routes():
    summary = info(LAMP_ROOM)
    nodes = {n["name"]: n["type"] for n in summary["nodes"]}
    assert {"Entry": "Viewpoint", "Lamp": "Transform", "Bulb": "PointLight", "Clock": "TimeSensor",
            "Mover": "PositionInterpolator", "Room": "Group"}.items() <= nodes.items()
    assert summary["viewpoints"] == [{"name": "Entry", "description": "Front door"},
                                     {"name": "", "description": "Top"}]
    assert summary["routes"] == [{"from": "Clock.fraction_changed", "to": "Mover.set_fraction"},
                                 {"from": "Mover.value_changed", "to": "Lamp.set_translation"}]


def test_info_as_text():
    result = lumora_cli("info", LAMP_ROOM)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == f"World: {LAMP_ROOM}"
    assert "  Clock.fraction_changed TO Mover.set_fraction" in lines
    assert '  Entry  "Front door"' in lines and '  (unnamed)  "Top"' in lines


def test_info_reports_the_warnings_of_loading():
    if not has_display():
        pytest.skip("the scene library's diagnostics become host warnings once tarnview is initialised")
    summary = info(os.path.join(CORPUS, "vrml_2/warnings/errors/recurse_inline.wrl"))
    assert summary["warnings"] and all(w["identifier"] == "VR:enginewarn" for w in summary["warnings"])
    assert any("recurse_inline.wrl" in w["message"] for w in summary["warnings"])


def example_and_corpus_worlds():
    # Named, not listed from the folder: examples/worlds also holds what users make there (a recording
    # started on showcase.wrl writes showcase_anim_1.wrl beside it).
    return [os.path.join(EXAMPLE_WORLDS, w) for w in EXAMPLE_WORLD_NAMES] + [os.path.join(CORPUS, w) for w in CORPUS_WORLDS]


@pytest.mark.parametrize("world", example_and_corpus_worlds(), ids=os.path.basename)
def test_info_and_convert_on_real_worlds(world, tmp_path):
    summary = info(world)
    target = tmp_path / "converted.wrl"
    result = lumora_cli("convert", world, str(target))
    assert result.returncode == 0, result.stderr
    # The written world reads back to the same named nodes and routes, and writing it again is stable.
    again = info(str(target))
    assert again["nodes"] == summary["nodes"] and again["routes"] == summary["routes"]
    second = tmp_path / "converted_again.wrl"
    assert lumora_cli("convert", str(target), str(second)).returncode == 0
    assert second.read_text() == target.read_text()


def test_convert_writes_clean_vrml97_from_gzipped_input(tmp_path):
    packed = tmp_path / "lamp_room.wrl.gz"
    with open(LAMP_ROOM, "rb") as source, gzip.open(packed, "wb") as out:
        shutil.copyfileobj(source, out)
    target = tmp_path / "lamp_room_out.wrl"
    result = lumora_cli("convert", str(packed), str(target))
    assert result.returncode == 0, result.stderr
    text = target.read_text()
    assert text.startswith("#VRML V2.0 utf8")
    assert info(str(target))["routes"] == info(LAMP_ROOM)["routes"]
    assert not [f for f in os.listdir(tmp_path) if f.startswith(".lumora-")]  # no unpacked leftovers


def truncated_gzip():
    packed = gzip.compress(open(LAMP_ROOM, "rb").read(), mtime=0)
    return packed[:len(packed) // 2]


def corrupt_gzip():
    packed = bytearray(gzip.compress(open(LAMP_ROOM, "rb").read(), mtime=0))
    packed[20:40] = b"\xff" * 20  # inside the first deflate block
    return bytes(packed)


# The scene library inflates a document to 2 GiB at most (vrml/src/parser/DocumentReader.h). The bomb
# goes just beyond: 33 gzip members of 64 MiB of zeros each (2.06 GiB), 2 MB on disk.
INFLATE_LIMIT = 2 ** 31


def gzip_bomb():
    member = gzip.compress(bytes(64 << 20), compresslevel=9, mtime=0)
    assert 33 * (64 << 20) > INFLATE_LIMIT
    return member * 33


@pytest.mark.parametrize("command, make, reason", [
    ("info", truncated_gzip, "The compressed data is truncated."),
    ("convert", truncated_gzip, "The compressed data is truncated."),
    ("info", corrupt_gzip, "The compressed data is damaged ("),
    ("convert", corrupt_gzip, "The compressed data is damaged ("),
    ("convert", gzip_bomb, f"The compressed data inflates to more than {INFLATE_LIMIT} bytes."),
], ids=["info-truncated", "convert-truncated", "info-corrupt", "convert-corrupt", "convert-bomb"])
def test_damaged_gzip_input_is_a_one_line_error_naming_the_file_and_leaves_nothing(tmp_path, command, make, reason):
    folder = tmp_path / "input"
    folder.mkdir()
    packed = folder / "world.wrl.gz"
    packed.write_bytes(make())
    target = tmp_path / "out.wrl"
    result = lumora_cli(command, str(packed), *([str(target)] if command == "convert" else []))
    assert result.returncode == 1
    assert "Traceback" not in result.stderr
    lines = result.stderr.splitlines()
    expected = f"lumora {command}: Error reading VRML file: Cannot read '{packed}': {reason}"
    assert lines[-1].startswith(expected) and lines[-1].endswith(" [VR:vrmlfileerror]"), result.stderr
    if has_display():
        assert len(lines) == 1, result.stderr
    else:  # uninitialised, tarnview leaves the scene library's own diagnostics on stderr
        assert all(line.startswith("Error: ") for line in lines[:-1]), result.stderr
    assert os.listdir(folder) == ["world.wrl.gz"]  # nothing unpacked beside the input
    assert not target.exists()


@pytest.mark.parametrize("args", [("info", "/nonexistent/world.wrl"), ("convert", "/nonexistent/a.wrl", "b.wrl"),
                                  ("view", "/nonexistent/world.wrl")])
def test_a_missing_world_is_a_clear_error(args):
    result = lumora_cli(*args)
    assert result.returncode == 1
    assert result.stderr.startswith(f"lumora {args[0]}: ")
    assert "/nonexistent/" in result.stderr


def use_chain(levels):
    """Top-level lines, each node holding the one before: as deep as it is long."""
    lines = ["#VRML V2.0 utf8", "DEF N0 Group {}"]
    lines += [f"DEF N{i} Group {{ children USE N{i - 1} }}" for i in range(1, levels)]
    return "\n".join(lines) + "\n"


def proto_expansion(instances):
    """Six nodes for every four bytes of text once the PROTO expands."""
    return "#VRML V2.0 utf8\nPROTO P [] { Group { children [ Group{} Group{} Group{} Group{} Group{} ] } }\n" + \
        "P{}\n" * instances


@pytest.mark.parametrize("name, text, gzipped, message", [
    ("chain.wrl", use_chain(100_000), False, "levels deep"),
    ("expanding.wrl.gz", proto_expansion(1_000_000), True, "of memory"),
], ids=["use-chain-100000-deep", "proto-expansion-gzip"])
def test_worlds_too_deep_or_too_large_are_clear_errors_not_crashes(tmp_path, name, text, gzipped, message):
    path = tmp_path / name
    if gzipped:
        path.write_bytes(gzip.compress(text.encode()))
    else:
        path.write_text(text)
    # A budget well below what the expanded world would take; the default is a share of the machine.
    env = dict(ENV, LUMORA_LOAD_MEMORY_LIMIT=str(256 << 20))
    result = subprocess.run([sys.executable, "-m", "lumora", "info", str(path)], cwd=REPO, env=env,
                            capture_output=True, text=True, timeout=120)
    assert result.returncode == 1, (result.returncode, result.stderr[-2000:])
    assert message in result.stderr
    assert name in result.stderr


def free_port(kind):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def test_the_shell_has_tarnview_initialised_and_ends_on_ctrl_d():
    # The port options are accepted (today they only set preferences: the servers are coming); free
    # ports keep the test apart from other runs once the servers listen on them.
    http_port, vr_port = free_port(socket.SOCK_STREAM), free_port(socket.SOCK_DGRAM)
    session = Terminal([sys.executable, "-m", "lumora", "shell", "--http-port", str(http_port),
                        "--vr-port", str(vr_port)], cwd=REPO, env=ENV)
    try:
        banner = session.expect(b">>> ", timeout=60)
        assert b"Lumora shell: tarnview is loaded as `tv`" in banner
        assert (b"not initialised" in banner) == (not has_display())
        session.type("print('FIG', tv('GetCallbackFigure'), lumora.lumgcbf())\n")
        session.expect(b"FIG 0.0 0.0")
        session.type("print('MAIN', __name__)\n")  # host texts run here
        session.expect(b"MAIN __main__")
        session.expect(b">>> ")
    finally:
        status = session.close()
    assert os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0


def test_view_opens_a_window_serves_the_world_and_ctrl_c_ends_it():
    if not has_display():
        pytest.skip("a viewer window needs a display")
    http_port = _free_port(socket.SOCK_STREAM)
    vr_port = _free_port(socket.SOCK_DGRAM)
    p = subprocess.Popen([sys.executable, "-m", "lumora", "view", LAMP_ROOM, "--http-port", str(http_port),
                          "--vr-port", str(vr_port)], cwd=REPO, env=ENV,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        line = p.stdout.readline()
        if line.startswith("Viewing "):
            assert line.startswith(f"Viewing {LAMP_ROOM} in figure ")
            line = p.stdout.readline()
        # Without viewer windows in this build the world is served all the same.
        url = f"http://{socket.gethostname()}:{http_port}/worlds/"
        assert line.startswith(f"World page: {url}") and line.rstrip().endswith("/index.html"), line + p.stderr.read()
        page = urllib.request.urlopen(line.split(": ", 1)[1].strip().replace(socket.gethostname(), "127.0.0.1"),
                                      timeout=30).read()
        assert b"<applet" in page or b"<html" in page
        p.send_signal(signal.SIGINT)
        assert p.wait(timeout=60) == 130
    finally:
        p.kill()


def _free_port(kind):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def test_view_without_a_display_saves_the_picture_of_the_window_and_says_where(tmp_path):
    from PIL import Image

    target = tmp_path / "lamp.png"
    result = subprocess.run([sys.executable, "-m", "lumora", "view", LAMP_ROOM, "--position", "0", "0", "320", "240",
                             "--capture", str(target)], cwd=REPO, env={k: v for k, v in ENV.items() if k != "DISPLAY"},
                            capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip().endswith(f"its picture is in {target}")
    with Image.open(target) as picture:
        # The window is never narrower than its toolbar, which may widen a small one.
        assert picture.format == "PNG" and picture.size[1] == 240 and picture.size[0] >= 320
        assert len(set(picture.getdata())) > 1  # a drawn world, not an empty window


@pytest.mark.parametrize("args, complaint", [
    (("view",), "the following arguments are required: world"),
    (("view", LAMP_ROOM, "--position", "1", "2", "0", "5"), "--position needs finite numbers and a width and height"),
    (("view", LAMP_ROOM, "--position", "1", "2", "nan", "5"), "--position needs finite numbers"),
    (("view", LAMP_ROOM, "--position", "a", "2", "3", "4"), "invalid float value: 'a'"),
    (("view", LAMP_ROOM, "--bogus"), "unrecognized arguments: --bogus"),
])
def test_view_with_bad_arguments_says_why_and_exits_2(args, complaint):
    result = lumora_cli(*args)
    assert result.returncode == 2
    assert complaint in result.stderr and "Traceback" not in result.stderr
