"""lumora.Model and lumora.blocks: a source animates a world through the scene-link block, scopes
record, bad models stop with the engine's or the block's message, and runs leave nothing behind."""

import math
import os
import resource

import numpy as np
import pytest

import lumora
from lumora import _lumora

BALL = os.path.join(os.path.dirname(__file__), "..", "..", "block", "test", "fixtures", "ball.wrl")


@pytest.fixture
def tv():
    return lumora.load_module("tarnview")


@pytest.fixture
def world(tv):
    w = tv("LMT3LoadScene", os.path.abspath(BALL))
    tv("LMT3SceneOpen", w)
    yield w
    tv("LMT3SceneClose", w)
    tv("LMT3RemoveScene", w)


def test_a_source_animates_the_world_step_by_step(tv, world):
    m = lumora.Model(step=0.02, stop=1)
    src = m.add(lumora.blocks.Function(lambda t: [0, math.sin(t), 0]))
    link = m.add(lumora.blocks.SceneLink(world, inputs=[("Ball", "translation")],
                                         outputs=[("Ball", "translation_changed"), ("Clock", "cycleInterval")]))
    m.connect(src, link)
    moved, clock = m.add(lumora.blocks.Scope()), m.add(lumora.blocks.Scope())
    m.connect((link, 0), moved)
    m.connect((link, 1), clock)
    m.run(progress=False)
    times = np.arange(51) * 0.02
    np.testing.assert_allclose(moved.times, times, atol=1e-12)
    np.testing.assert_allclose(moved.values[:, 1], np.sin(times), atol=1e-6)
    assert moved.data.shape == (51, 4)
    np.testing.assert_allclose(clock.values[:, 0], 2.0)
    np.testing.assert_allclose(tv("LMT3GetField", world, ["Ball"], ["translation"])[0], [[0, math.sin(1), 0]],
                               atol=1e-6)
    assert link.info["sample_time"] == pytest.approx(0.02)


def test_sources_and_scopes_without_a_world():
    m = lumora.Model(step=0.5, stop=2)
    table = m.add(lumora.blocks.FromTable(np.array([[0, 0, 10], [2, 4, 30]])))
    const = m.add(lumora.blocks.Constant([7]))
    a, b = m.add(lumora.blocks.Scope()), m.add(lumora.blocks.Scope(sample_time=1.0))
    m.connect(table, a)
    m.connect(const, b)
    m.run()
    np.testing.assert_allclose(a.values, [[0, 10], [1, 15], [2, 20], [3, 25], [4, 30]])
    np.testing.assert_allclose(b.times, [0, 1, 2])
    np.testing.assert_allclose(b.values, [[7], [7], [7]])


def test_the_sizes_call_from_the_prompt(tv, world):
    sizes = tv(0.0, [], [], 0.0, 1, 2, 3, 4, 5, 6, 0.1)  # seven parameters: no ports
    assert sizes.shape == (38, 1)
    assert sizes[7, 0] == 8 and sizes[3, 0] == 0 and sizes[19, 0] == 5200229
    with pytest.raises(lumora.HostError, match="Invalid flag passed to QLX level2 block function \"blockshim\""):
        tv(0.0, [], [], 3.0, 1, 2, 3, 4, 5, 6, 0.1, 8)


def bad_models(world):
    """(what, model builder, message) of models the engine or the block refuses."""
    def loop(m):
        a = m.add(lumora.blocks.SceneLink(world, inputs=[("Ball", "translation")],
                                          outputs=[("Ball", "translation_changed")]))
        m.connect((a, 0), a)

    def widths(m):
        src = m.add(lumora.blocks.Constant([1, 2]))
        link = m.add(lumora.blocks.SceneLink(world, inputs=[("Ball", "translation")]))
        m.connect(src, link)

    def not_open(m):
        src = m.add(lumora.blocks.Constant([1, 2, 3]))
        link = m.add(lumora.blocks.SceneLink(world, inputs=[("Ball", "translation", 3, "double")]))
        link.user_data["World"]["id"] = 9999.0
        m.connect(src, link)

    def raising(m):
        src = m.add(lumora.blocks.Function(lambda t: 1 / 0 if t > 0.1 else [0, 0, 0], width=3))
        link = m.add(lumora.blocks.SceneLink(world, inputs=[("Ball", "translation")]))
        m.connect(src, link)

    def wrong_count(m):
        src = m.add(lumora.blocks.Constant([1, 2, 3]))
        link = m.add(lumora.blocks.SceneLink(world, inputs=[("Ball", "translation")], name="link"))
        link.parameters = link.parameters[:7]
        m.connect(src, link)

    return [
        ("algebraic loop", loop, lumora.HostError, "Algebraic loop: the blocks 'model/scenelink1'"),
        ("mismatched widths", widths, lumora.HostError, "Mismatched port widths: output port 1 of block "
         "'model/constant1' has width 2, but input port 1 of block 'model/scenelink1' has width 3."),
        ("world not open", not_open, lumora.HostError, "Error in block 'model/scenelink1': Invalid world."),
        ("function raising", raising, ZeroDivisionError, ""),
        ("wrong parameter count", wrong_count, lumora.HostError,
         "Block 'model/link' expects 8 parameters but 7 were given."),
    ]


@pytest.mark.parametrize("case", range(5), ids=["loop", "widths", "not_open", "raising", "count"])
def test_bad_models_stop_with_their_message(world, case):
    what, build, error, message = bad_models(world)[case]
    m = lumora.Model(step=0.1, stop=1)
    build(m)
    with pytest.raises(error) as raised:
        m.run(progress=False)
    if message:
        assert raised.value.message.startswith(message), raised.value.message


def test_progress_reaches_the_last_step():
    m = lumora.Model(step=0.01, stop=1)
    m.connect(m.add(lumora.blocks.Constant([1])), m.add(lumora.blocks.Scope()))
    seen = []
    m.run(progress=lambda done, total: seen.append((done, total)))
    assert seen[-1] == (101, 101)


def test_a_video_port_needs_a_figure(world):
    m = lumora.Model(step=0.1, stop=0.1)
    src = m.add(lumora.blocks.Constant([1, 2, 3]))
    link = m.add(lumora.blocks.SceneLink(world, inputs=[("Ball", "translation")], video=1, video_size=(4, 6)))
    m.connect(src, link)
    m.connect((link, 0), m.add(lumora.blocks.Scope()))
    with pytest.raises(lumora.HostError) as raised:
        m.run(progress=False)
    assert raised.value.identifier == "VR:invalidfigure"
    assert link.info["outputs"] == [(72, 3, [4, 6, 3])]


def test_the_video_port_brings_the_figure_frame_as_an_image(tv):
    if not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        pytest.skip("figures need an X display (run the tests under xvfb-run)")
    tv("Initialize", {"isdeployed": True})
    try:  # Cleanup removes the world and closes the figure
        world = tv("LMT3LoadScene", os.path.abspath(BALL))
        tv("LMT3SceneOpen", world)
        figure = tv("LMT3ViewScene", world, np.array([50.0, 50.0, 480.0, 120.0]), 0.0)
        m = lumora.Model(step=0.1, stop=0.1)
        src = m.add(lumora.blocks.Constant([2.5, 2, 0]))
        link = m.add(lumora.blocks.SceneLink(world, inputs=[("Ball", "translation")], video=figure))
        m.connect(src, link)
        scope = m.add(lumora.blocks.Scope())
        m.connect((link, 0), scope)
        m.run(progress=False)
        assert link.info["outputs"] == [(120 * 480 * 3, 3, [120, 480, 3])]
        # The scope keeps the image flattened column-major; reshaped, row 0 is the top of the frame.
        image = scope.values[-1].reshape((3, 480, 120)).transpose(2, 1, 0)
        capture = np.asarray(tv("CaptureFigure", figure))  # 3 x columns x rows, bottom row first
        assert np.array_equal(image, capture.transpose(2, 1, 0)[::-1])
        rows, columns = np.nonzero(image[:, :, 0] == image[:, :, 0].max())
        assert rows.max() < 60 and columns.min() >= 240   # the raised ball: top right
    finally:
        tv("Cleanup")


def test_scene_link_through_blockshim_reaches_the_same_tarnview(tv):
    if not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        pytest.skip("blockshim initializes tarnview, which needs an X display (run under xvfb-run)")
    from lumora import host_functions
    # Deployed: the Initialize blockshim runs starts no servers on the fixed default ports.
    lumora.host_function("tarnview_init", lambda: dict(host_functions.tarnview_init(), isdeployed=True))
    shim = lumora.load_module("blockshim")
    try:
        world = shim("LMT3LoadScene", os.path.abspath(BALL))
        shim("LMT3SceneOpen", world)
        m = lumora.Model(step=0.1, stop=0.3)
        src = m.add(lumora.blocks.Function(lambda t: [t, 0, -t]))
        link = m.add(lumora.blocks.SceneLink(world, inputs=[("Ball", "translation")],
                                             outputs=[("Ball", "translation_changed")], tarnview=shim))
        m.connect(src, link)
        scope = m.add(lumora.blocks.Scope())
        m.connect((link, 0), scope)
        m.run(progress=False)
        t = np.arange(4) * 0.1
        np.testing.assert_allclose(scope.data, np.column_stack([t, t, 0 * t, -t]), atol=1e-6)
        # The world blockshim's tarnview holds is the one tarnview loaded directly sees.
        np.testing.assert_allclose(np.ravel(tv("LMT3GetField", world, ["Ball"], ["translation"])[0]), [0.3, 0, -0.3],
                                   atol=1e-6)
    finally:
        lumora.unload_module(shim)   # its unload runs tarnview's Cleanup
        lumora.host_function("tarnview_init", host_functions.tarnview_init)
    with pytest.raises(lumora.HostError, match="Invalid world"):
        tv("LMT3SceneOpen", world)


def test_runs_leave_nothing_behind(world):
    def run_once():
        m = lumora.Model(step=0.01, stop=0.2)
        src = m.add(lumora.blocks.Function(lambda t: [t, t, t]))
        link = m.add(lumora.blocks.SceneLink(world, inputs=[("Ball", "translation")],
                                             outputs=[("Ball", "translation_changed")]))
        m.connect(src, link)
        m.connect(link, m.add(lumora.blocks.Scope()))
        m.run(progress=False)

    for _ in range(10):
        run_once()
    arrays, blocks = _lumora.live_array_count(), _lumora.live_block_count()
    rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    for _ in range(100):
        run_once()
    assert (_lumora.live_array_count(), _lumora.live_block_count()) == (arrays, blocks)
    assert resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - rss < 4096  # KiB


def test_the_startup_description_names_tarnview_and_the_library_folder():
    description = lumora.host_functions.tarnview_init()
    assert description["tarnview_path"].endswith("tarnview.qlx")
    assert os.path.isfile(description["tarnview_path"])
    assert os.path.isdir(description["vistane_dir"])
