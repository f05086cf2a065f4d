"""A host script's session with the scene commands of tarnview, in the host's own language: NumPy
values in and out, every scene command, its errors as HostError, and no host array left behind."""

import os
import shutil

import numpy as np
import pytest

import lumora

from helpers import CORPUS, REPO, same

FIXTURE = os.path.join(REPO, "scene", "test", "fixtures", "every_field_type.wrl")
SHOWCASE = os.path.join(REPO, "examples", "worlds", "showcase.wrl")


@pytest.fixture(scope="module")
def tv():
    return lumora.load_module("tarnview")


@pytest.fixture
def world(tv, tmp_path):
    path = tmp_path / "world.wrl"
    shutil.copy(FIXTURE, path)
    w = tv("LMT3LoadScene", str(path))
    tv("LMT3SceneOpen", w)
    yield w
    while tv("GetSceneProperty", w, "OpenCount") > 0:
        tv("LMT3SceneClose", w)
    tv("LMT3RemoveScene", w)


def host_error(call):
    with pytest.raises(lumora.HostError) as caught:
        call()
    return caught.value.identifier, caught.value.message


def test_values_travel_as_numpy_arrays_of_their_natural_class(tv, world):
    tv("LMT3SetField", world, ["Mover", "Values", "Values", "Values"], ["translation", "mfvec3f", "sfint32", "mfstring"],
       [np.array([1.0, 2.0, 3.0]), np.arange(12, dtype=np.int16).reshape(4, 3), np.int32(-4) * np.ones((1, 1), np.int32),
        ["x", "y"]])
    got = tv("LMT3GetField", world, ["Mover", "Values", "Values", "Values", "Values"],
             ["translation", "mfvec3f", "sfint32", "mfstring", "sfbool"])
    assert same(got[0], np.array([[1, 2, 3]], dtype=np.float32))
    assert same(got[1], np.arange(12, dtype=np.float32).reshape(4, 3))
    assert got[2] == -4 and got[3] == ["x", "y"] and got[4] is True


def test_a_whole_session_leaves_no_host_array_behind(tv, tmp_path, no_leaks):
    path = tmp_path / "session.wrl"
    shutil.copy(FIXTURE, path)
    w = tv("LMT3LoadScene", str(path))
    assert tv("LMT3SceneByFilename", str(path)) == w
    tv("LMT3SceneOpen", w)
    nodes = tv("ListSceneNodes", w)
    for node in nodes:
        for name, _type, access in tv("LMT3ListNodeFields", w, node):
            if access == "exposedField" and not _type.endswith("Node"):
                value = tv("LMT3GetField", w, [node], [name])
                tv("LMT3SetField", w, [node], [name], value)
    tv("AddNode", w, "Holder", "children", "Added", "Transform")
    tv("SetWatch", w, "Added", "translation", 1.0)
    assert tv("GetWatch", w, "Added", "translation") is True
    tv("RemoveNode", w, "Added")
    for name in ("Time", "RecordInterval", "VRML", "Open", "TimeSource"):
        tv("GetSceneProperty", w, name)
    tv("SetSceneProperty", w, "Description", "a session")
    tv("SaveScene", w, str(tmp_path / "saved.wrl"))
    assert tv("GetSceneSimpleChain", w)
    tv("Reload", w)
    tv("DrawNow")
    assert tv("GetRemoteCount", w) == 0.0
    # Failing calls release what they made too.
    assert host_error(lambda: tv("LMT3GetField", w, ["Mover", "Ghost"], ["translation", "x"]))[1] == "Invalid node."
    assert host_error(lambda: tv("LMT3SetField", w, ["Mover", "Mover"], ["translation", "translation"],
                                 [np.zeros((1, 3)), "text"]))[0] == "VR:invfieldval"
    assert host_error(lambda: tv("AddNode", w, "Holder", "children", "Paint", "Group"))[1] == "Node already exists."
    assert host_error(lambda: tv("SetSceneProperty", w, "RecordMode", "auto"))[0] == "VR:badpropval"
    tv("LMT3SceneClose", w)
    tv("LMT3RemoveScene", w)


@pytest.mark.parametrize("path", [SHOWCASE, os.path.join(CORPUS, "vrml_engine_doc_simple_examples", "moving.wrl")])
def test_worlds_of_the_examples_and_the_corpus_open_and_save(tv, path, tmp_path):
    if not os.path.exists(path):
        pytest.skip(f"{path} is not there")
    w = tv("LMT3LoadScene", path)
    tv("LMT3SceneOpen", w)
    names = tv("ListSceneNodes", w)
    assert names and all(tv("LMT3NodeExists", w, n) for n in names)
    tv("SaveScene", w, str(tmp_path / "copy.wrl"))
    copy = tv("LMT3LoadScene", str(tmp_path / "copy.wrl"))
    tv("LMT3SceneOpen", copy)
    assert sorted(tv("ListSceneNodes", copy)) == sorted(names)
    for each in (w, copy):
        tv("LMT3SceneClose", each)
        tv("LMT3RemoveScene", each)
