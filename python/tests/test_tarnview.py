"""End-to-end sessions with tarnview: the gateway, the lifecycle and the scene commands that exist."""

import os
import shutil

import numpy as np
import pytest

import lumora

from helpers import same
from tarnview_session import NOT_IN_THIS_BUILD, has_display, load_tarnview, run

WORLDS = os.path.join(os.path.dirname(__file__), "worlds")


@pytest.fixture(scope="module")
def tv():
    return load_tarnview()


@pytest.mark.parametrize("args, identifier, message", [
    ((), "VR:invalidinarg", "Not enough input arguments."),
    ((5.0,), "VR:invalidfn", "Function name must be a string."),
    (("",), "VR:invalidfn", "Function name must be a string."),
    (("Get",), "VR:invalidfn", "Ambiguous function name."),
    (("Save",), "VR:invalidfn", "Ambiguous function name."),
    (("lmt3scene",), "VR:invalidfn", "Ambiguous function name."),
    (("Bogus",), "VR:invalidfn", "Invalid function."),
    (("ReloadX",), "VR:invalidfn", "Invalid function."),
    ((1.0, 2.0, 3.0, "x"), "VR:invalidfn", "Function name must be a string."),
])
def test_command_lookup_errors_reach_python_as_host_errors(tv, args, identifier, message, no_leaks):
    with pytest.raises(lumora.HostError) as caught:
        tv(*args)
    assert (caught.value.identifier, caught.value.message) == (identifier, message)


# Arguments that pass each command's argument check, so the answer is the command's own.
ARGUMENTS_THAT_PASS_THE_CHECK = {}


@pytest.mark.parametrize("command", sorted(NOT_IN_THIS_BUILD))
def test_the_commands_tests_may_skip_for_are_still_missing_from_this_build(tv, command):
    # Tests skip for these commands only while they are missing: once one works, it leaves the list.
    with pytest.raises(lumora.HostError) as caught:
        tv(command, *ARGUMENTS_THAT_PASS_THE_CHECK[command])
    assert (caught.value.identifier, caught.value.message) == (
        "VR:notimplemented", f"The command '{command}' is not available in this build.")


def test_the_callback_figure_outside_callbacks_is_zero(tv):
    assert run(tv, "GetCallbackFigure") == 0.0
    assert run(tv, "getcallbackfig") == 0.0  # a prefix of one command name is that command
    assert lumora.lumgcbf() == 0.0


def test_too_many_results_are_refused_before_anything_runs(tv):
    with pytest.raises(lumora.HostError) as caught:
        run(tv, "GetCallbackFigure", nlhs=2)
    assert (caught.value.identifier, caught.value.message) == ("VR:invalidoutarg", "Too many output arguments.")


@pytest.fixture
def initialized(tv):
    """tarnview started (deployed: no servers, so parallel test runs never fight over ports)."""
    if not has_display():
        pytest.fail("Initialize needs an X display: run the tests under xvfb-run")
    run(tv, "Initialize", {"isdeployed": True})
    yield tv
    run(tv, "Cleanup")


def test_without_a_display_initialize_fails_cleanly(tv, monkeypatch):
    if has_display():
        pytest.skip("a display is there (the failure path needs none)")
    with pytest.raises(lumora.HostError) as caught:
        tv("Initialize", {})
    assert (caught.value.identifier, caught.value.message) == ("VR:cantinitialize", "Cannot initialize wxWidgets library.")


def test_a_session_starts_runs_passes_and_cleans_up(initialized):
    tv = initialized
    assert tv("DrawNow") is None
    assert tv("DrawNow", 1.0, "any", [2, "args"]) is None
    lumora.pause(0.1)  # background passes run while the host pumps
    assert lumora.pump() >= 0


def test_initialize_cleanup_cycles(tv):
    if not has_display():
        pytest.skip("needs a display")
    for _ in range(2):
        run(tv, "Initialize", {"isdeployed": True, "preferences": {"Verbose": "off"}})
        lumora.pause(0.05)
        run(tv, "Cleanup")


# ---- scene commands --------------------------------------------------------------------------------

@pytest.fixture
def world(tv, tmp_path):
    """lamp_room.wrl loaded and opened (a copy, so saving next to it stays in tmp_path)."""
    path = tmp_path / "lamp_room.wrl"
    shutil.copy(os.path.join(WORLDS, "lamp_room.wrl"), path)
    w = run(tv, "LMT3LoadScene", str(path))
    run(tv, "LMT3SceneOpen", w)
    yield w
    run(tv, "LMT3SceneClose", w)
    run(tv, "LMT3RemoveScene", w)


def test_worlds_are_numbered_and_listed(tv, world):
    assert isinstance(world, float) and world >= 1
    assert run(tv, "LMT3SceneValid", world) is True
    assert world in np.ravel(run(tv, "LMT3ListScenes")).tolist()


def test_named_nodes_and_their_types(tv, world):
    names = run(tv, "ListSceneNodes", world)
    assert {"Entry", "Room", "Lamp", "Bulb", "Clock", "Mover"} <= set(names)
    types = {name: run(tv, "LMT3NodeType", world, name) for name in ("Lamp", "Clock", "Entry")}
    assert types == {"Lamp": "Transform", "Clock": "TimeSensor", "Entry": "Viewpoint"}
    assert run(tv, "LMT3NodeExists", world, "Nowhere") is False
    with pytest.raises(lumora.HostError) as caught:
        run(tv, "LMT3NodeType", world, "Nowhere")
    assert (caught.value.identifier, caught.value.message) == ("VR:invalidnode", "Invalid node.")


def test_fields_read_and_write_as_arrays(tv, world):
    got = run(tv, "LMT3GetField", world, ["Lamp"], ["translation"])
    assert same(got, [np.array([[0, 2, 0]], dtype=np.float32)])
    run(tv, "LMT3SetField", world, ["Lamp", "Bulb"], ["translation", "color"],
        [np.array([[1, 2, 3]], dtype=np.float32), np.array([[0.5, 0.5, 0.5]], dtype=np.float32)])
    got = run(tv, "LMT3GetField", world, ["Lamp", "Bulb"], ["translation", "color"])
    assert same(got, [np.array([[1, 2, 3]], dtype=np.float32), np.array([[0.5, 0.5, 0.5]], dtype=np.float32)])
    assert same(run(tv, "LMT3GetField", world, [], []), [])


def test_a_world_saves_and_reads_back(tv, world, tmp_path):
    target = tmp_path / "saved.wrl"
    run(tv, "SaveScene", world, str(target))
    text = target.read_text()
    assert text.startswith("#VRML V2.0 utf8")
    assert "ROUTE Clock.fraction_changed TO Mover.set_fraction" in " ".join(text.split())
    vrml = run(tv, "GetSceneProperty", world, "VRML")
    assert "DEF Lamp Transform" in " ".join(vrml.split())
