"""The world page in a real browser: Debian's chromium, headless, loads the page and its WebGL
viewer from tarnview's HTTP server, follows the live channel, and draws a field set from Python."""

import os
import socket
import subprocess

import numpy as np
import pytest

import lumora
from headless_browser import HeadlessBrowser, find_chromium
from tarnview_session import has_display, load_tarnview
from test_network import FIXTURES, free_port, run_while_pumping, status

WORLD = os.path.join(FIXTURES, "world", "small.wrl")
VIEWER = os.path.join("x_ite", "x_ite.min.js")


@pytest.fixture
def served_with_viewer():
    """A world served with the main page folder the build made, which holds the WebGL viewer."""
    if not has_display():
        pytest.skip("Initialize needs an X display (run the tests under xvfb-run)")
    mainpage = lumora.serving.main_page_directory()
    if not os.path.isfile(os.path.join(mainpage, VIEWER)):
        pytest.skip(f"the WebGL viewer is not installed in {mainpage} (tools/setup.sh installs it with npm)")
    tv = load_tarnview()
    http_port, vr_port = free_port(socket.SOCK_STREAM), free_port(socket.SOCK_DGRAM)
    tv("Initialize", {"preferences": {"HttpPort": float(http_port), "VrPort": float(vr_port)},
                      "mainpage_dir": mainpage})
    world = tv("LMT3LoadScene", WORLD)
    tv("LMT3SceneOpen", world)
    try:
        yield tv, int(world), http_port, mainpage
    finally:
        tv("Cleanup")


def test_the_server_serves_the_viewer_script(served_with_viewer, tmp_path):
    _, _, http_port, mainpage = served_with_viewer
    # Into files: the script is megabytes, more than a pipe holds while nobody reads it.
    head, body = tmp_path / "head", tmp_path / "body"
    code, _, err = run_while_pumping(["curl", "-s", "-D", str(head), "-o", str(body),
                                      f"http://127.0.0.1:{http_port}/x_ite/x_ite.min.js"])
    assert code == 0, err
    assert status(head.read_bytes()) == "HTTP/1.1 200 OK"
    assert b"\r\nContent-type: text/javascript\r\n" in head.read_bytes()
    with open(os.path.join(mainpage, VIEWER), "rb") as f:
        assert body.read_bytes() == f.read()


def bright_centre_x(image, area):
    """The mean column of the bright pixels inside area (the unlit white box on the viewer's black
    background), and how many there are."""
    width, height, rows = image
    left, top, right, bottom = area
    columns = [x for y in range(max(top, 0), min(bottom, height)) for x in range(max(left, 0), min(right, width))
               if min(rows[y][x]) > 200]
    assert columns, "nothing bright in the viewer: the box is not drawn"
    return sum(columns) / len(columns), len(columns)


@pytest.fixture
def browser():
    program = find_chromium()
    if program is None:
        pytest.skip("no chromium installed (Debian package chromium)")
    b = HeadlessBrowser(program, lumora.pause)
    try:
        yield b
    finally:
        b.close()


CANVAS = "document.getElementById('view')"
SCENE_READY = (f"(() => {{ try {{ return !!{CANVAS}.browser.currentScene.getNamedNode('Mover'); }}"
               " catch (e) { return false; } })()")
CHANGES = f"Number({CANVAS}.dataset.changes || 0)"
CANVAS_AREA = (f"(() => {{ const r = {CANVAS}.getBoundingClientRect();"
               " return [r.left, r.top, r.right, r.bottom].map(Math.round); })()")
FRAMES = "new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))"


def test_a_field_set_from_python_moves_the_box_in_the_browser(served_with_viewer, browser, tmp_path):
    tv, world, http_port, _ = served_with_viewer
    browser.open(f"http://127.0.0.1:{http_port}/worlds/{world}/index.html")
    assert browser.wait_for("document.getElementById('live').textContent === 'Following changes live.'"), \
        browser.evaluate("document.getElementById('live').textContent")
    assert browser.wait_for(SCENE_READY), "the viewer did not load the world"
    browser.evaluate(FRAMES)
    area = browser.evaluate(CANVAS_AREA)
    before, before_count = bright_centre_x(browser.screenshot(tmp_path / "before.png"), area)

    messages = browser.evaluate(CHANGES)
    tv("LMT3SetField", world, ["Mover"], ["translation"], [np.array([2.0, 0.0, 0.0])])
    assert browser.wait_for(f"{CHANGES} === {messages + 1}"), "the page got no message"
    assert browser.evaluate(f"{CANVAS}.browser.currentScene.getNamedNode('Mover').translation.x") == 2
    browser.evaluate(FRAMES)
    after, after_count = bright_centre_x(browser.screenshot(tmp_path / "after.png"), area)

    # The box, one unit wide, moved two units to the right: two of its widths on the screenshot.
    box_width = before_count ** 0.5
    assert after - before == pytest.approx(2 * box_width, rel=0.25), (before, after, box_width)
    assert after_count == pytest.approx(before_count, rel=0.3)
