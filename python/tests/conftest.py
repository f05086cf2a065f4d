"""Fixtures of the front end's tests: the test module, leak checks, __main__ clean-up."""

import ctypes
import os
import shutil
import sys
import time

import pytest

import lumora
from lumora import _lumora, conversions

from helpers import lumtest_path


@pytest.fixture(scope="session")
def lumtest():
    return lumora.load_module(lumtest_path())


@pytest.fixture
def lumtest_copies(tmp_path):
    """Makes copies of the test module under other names: each its own load, its own static state."""
    made = []

    def make(name):
        path = tmp_path / f"{name}.qlx"
        shutil.copy(lumtest_path(), path)
        made.append(str(path))
        return str(path)

    yield make
    for path in reversed(made):
        lumora.unload_module(path)


@pytest.fixture
def module_copy(lumtest_copies):
    """A copy of the test module under another name: its own load, its own static state."""
    return lumtest_copies("lumcopy")


@pytest.fixture
def no_leaks():
    """Fails the test when host arrays made during it outlive it."""
    before = _lumora.live_array_count()
    yield
    assert _lumora.live_array_count() == before


@pytest.fixture
def scipy_hidden(monkeypatch):
    """SciPy hidden from the import, installed or not: sparse results come back as lumora.sparse."""
    monkeypatch.setitem(sys.modules, "scipy", None)  # None in sys.modules makes the import fail
    monkeypatch.setitem(sys.modules, "scipy.sparse", None)
    conversions.forget_scipy()
    yield
    conversions.forget_scipy()


@pytest.fixture
def real_scipy():
    """scipy.sparse itself where SciPy is installed; sparse results come back as its csc_matrix."""
    sp = pytest.importorskip(
        "scipy.sparse",
        reason="SciPy is not installed on this machine, so the SciPy result path cannot run (the lumora.sparse "
               "path is tested on every machine)")
    conversions.forget_scipy()
    yield sp
    conversions.forget_scipy()


@pytest.fixture(params=["lumora_sparse", "scipy"])
def sparse_result_type(request):
    """Each type a sparse result can come back as, in turn: lumora.sparse (SciPy hidden, every run),
    then SciPy's csc_matrix (where SciPy is installed)."""
    if request.param == "lumora_sparse":
        request.getfixturevalue("scipy_hidden")
        return lumora.sparse
    return request.getfixturevalue("real_scipy").csc_matrix


@pytest.fixture
def main_namespace():
    """__main__'s namespace, where host texts run; names a test adds are removed afterwards."""
    main = sys.modules["__main__"].__dict__
    before = set(main)
    yield main
    for name in set(main) - before:
        del main[name]


@pytest.fixture(scope="session", autouse=True)
def x_server_kept_up():
    """Keeps one client connected to the X server for the whole run.

    An X server without -noreset (xvfb-run's default) resets when its last client disconnects, and
    refuses connections while it does: a session that starts right after another one ended (the
    command line tests start many) could then fail to start its windows now and then. Holding a
    connection keeps the server from resetting between the tests' sessions.
    """
    if not os.environ.get("DISPLAY"):
        yield None
        return
    try:
        xlib = ctypes.CDLL("libX11.so.6")
    except OSError:
        yield None
        return
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = None
    for _ in range(20):  # the server may be resetting right now
        display = xlib.XOpenDisplay(None)
        if display:
            break
        time.sleep(0.05)
    yield display
    if display:
        xlib.XCloseDisplay(display)
