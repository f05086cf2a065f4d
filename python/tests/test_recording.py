"""A figure's 2-D recording written through ffmpeg and its captured frames written with Pillow, in real
windows (under xvfb-run), checked with ffprobe and Pillow."""

import json
import os
import shutil
import subprocess

import numpy as np
import pytest

import lumora
from lumora import recording

from tarnview_session import has_display, load_tarnview

WORLD = os.path.join(os.path.dirname(__file__), "worlds", "lamp_room.wrl")


@pytest.fixture(scope="module")
def tv():
    if not has_display():
        pytest.fail("figures need an X display: run the tests under xvfb-run")
    tv = load_tarnview()
    tv("Initialize", {"isdeployed": True})
    yield tv
    tv("Cleanup")


@pytest.fixture
def figure(tv):
    world = tv("LMT3LoadScene", os.path.abspath(WORLD))
    tv("LMT3SceneOpen", world)
    figure = tv("LMT3ViewScene", world, np.array([50.0, 50.0, 240.0, 200.0]), 0.0)
    yield world, figure
    tv("LMT3RemoveView", figure)
    tv("LMT3SceneClose", world)
    tv("LMT3RemoveScene", world)


@pytest.fixture
def counted_steps(main_namespace):
    """The steps the default callback texts ran; each goes on to the real lumrecordcallback."""
    steps = []

    def counting(figure, what):
        steps.append(what)
        recording.lumrecordcallback(figure, what)
    main_namespace["lumrecordcallback"] = counting
    return steps


def pumped_until(done, rounds=400):
    for _ in range(rounds):
        if done():
            return True
        lumora.pause(0.01)
    return done()


def record(tv, world, steps, times):
    tv("SetSceneProperty", world, "Recording", "on")
    assert pumped_until(lambda: steps.count("Frame") == 1)
    t0 = tv("GetSceneProperty", world, "Time")
    for k in range(1, times):
        tv("SetSceneProperty", world, "Time", t0 + 0.1 * k)
        assert pumped_until(lambda: steps.count("Frame") == k + 1)
    tv("SetSceneProperty", world, "Recording", "off")
    assert pumped_until(lambda: "Stop" in steps)


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=codec_name,nb_read_frames,width,height:format=format_name", "-of", "json", path],
                         capture_output=True, text=True, check=True).stdout
    facts = json.loads(out)
    return facts["streams"][0], facts["format"]["format_name"]


@pytest.mark.parametrize("method, name, codec, container", [
    ("none", "raw_%n.avi", "rawvideo", "avi"),
    ("auto_lossless", "lossless.avi", "ffv1", "avi"),
    ("auto", "%f_anim_%n.avi", "h264", "avi"),
    ("mpeg4", "named.mkv", "mpeg4", "matroska,webm"),
])
def test_a_2d_recording_becomes_a_video_with_every_frame(tv, figure, counted_steps, tmp_path, method, name, codec,
                                                         container):
    if shutil.which("ffmpeg") is None:
        pytest.fail("ffmpeg is missing: tools/setup.sh installs it")
    world, fig = figure
    tv("SetFigureProperty", fig, "Record2DFileName", str(tmp_path / name))
    tv("SetFigureProperty", fig, "Record2DCompressMethod", method)
    tv("SetFigureProperty", fig, "Record2DFPS", 12.0)
    tv("SetFigureProperty", fig, "Record2D", "on")
    frame = tv("CaptureFigure", fig)
    record(tv, world, counted_steps, times=5)
    assert counted_steps == ["Start"] + ["Frame"] * 5 + ["Stop"]
    written = sorted(os.listdir(tmp_path))
    expected = name.replace("%n", "1").replace("%f", "lamp_room")
    assert written == [expected]  # and no partial file left behind
    stream, format_name = probe(str(tmp_path / expected))
    assert (stream["codec_name"], int(stream["nb_read_frames"]), format_name) == (codec, 5, container)
    assert int(stream["width"]) in (frame.shape[1], frame.shape[1] + 1)
    assert int(stream["height"]) in (frame.shape[2], frame.shape[2] + 1)


@pytest.mark.parametrize("folder", ["missing/deeper", "a_file"])
def test_a_folder_that_cannot_be_written_warns_at_the_start_and_writes_nothing(tv, figure, counted_steps, tmp_path,
                                                                                 folder):
    world, fig = figure
    (tmp_path / "a_file").write_text("not a folder")
    tv("SetFigureProperty", fig, "Record2DFileName", str(tmp_path / folder / "anim.avi"))
    tv("SetFigureProperty", fig, "Record2D", "on")
    with pytest.warns(lumora.HostWarning, match="Cannot record the 2-D animation"):
        record(tv, world, counted_steps, times=2)
    assert sorted(os.listdir(tmp_path)) == ["a_file"]
    assert not recording.recording_in_progress(fig)


@pytest.mark.parametrize("file_format, pillow_format", [("tif", "TIFF"), ("png", "PNG")])
def test_capture_writes_the_frame_as_an_image(tv, figure, tmp_path, file_format, pillow_format, capsys):
    from PIL import Image

    _, fig = figure
    tv("SetFigureProperty", fig, "CaptureFileName", str(tmp_path / "shot_%n.img"))
    tv("SetFigureProperty", fig, "CaptureFileFormat", file_format)
    lumora.pause(0.1)
    frame = tv("CaptureFigure", fig)
    for n in (1, 2):
        recording.lumcapturecallback(fig)
        assert f"Captured frame to {tmp_path / f'shot_{n}.img'}" in capsys.readouterr().out
    with Image.open(tmp_path / "shot_2.img") as image:
        assert (image.format, image.size, image.mode) == (pillow_format, frame.shape[1:], "RGB")
        pixels = np.asarray(image)
    # The file's top row is the frame's top row (CaptureFigure counts rows from the bottom).
    assert np.array_equal(pixels[0], frame[:, :, -1].T)
    assert np.array_equal(pixels[-1], frame[:, :, 0].T)


def test_capture_into_a_missing_folder_warns(tv, figure, tmp_path):
    _, fig = figure
    tv("SetFigureProperty", fig, "CaptureFileName", str(tmp_path / "missing" / "shot.tif"))
    with pytest.warns(lumora.HostWarning, match="Cannot write the captured frame"):
        recording.lumcapturecallback(fig)
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize("pattern, existing, expected", [
    ("%f_anim_%n.avi", [], "castle_anim_1.avi"),
    ("%f_anim_%n.avi", ["castle_anim_1.avi", "castle_anim_2.avi"], "castle_anim_3.avi"),
    ("fixed.avi", ["fixed.avi"], "fixed.avi"),
    ("100%%_%x.tif", [], "100%_%x.tif"),
])
def test_file_name_patterns(tmp_path, pattern, existing, expected):
    for name in existing:
        (tmp_path / name).write_bytes(b"")
    world = str(tmp_path / "castle.wrl.gz")
    assert recording.expand_file_name(pattern, world) == str(tmp_path / expected)


@pytest.mark.parametrize("method, encoders, codec", [
    ("none", set(), "rawvideo"),
    ("auto_lossless", set(), "ffv1"),
    ("auto", {"libx264", "mjpeg"}, "libx264"),
    ("auto", {"mjpeg"}, "mjpeg"),
    ("huffyuv", set(), "huffyuv"),
])
def test_compression_methods_choose_codecs(method, encoders, codec):
    arguments = recording.codec_arguments(method, 75, encoders)
    assert arguments[arguments.index("-c:v") + 1] == codec


def test_a_codec_name_cannot_be_an_option():
    with pytest.raises(ValueError):
        recording.codec_arguments("-vf", 75, set())
