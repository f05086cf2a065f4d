"""Host functions written in Python, called by modules by name; the front end's own ones."""

import os
import sys
import webbrowser

import numpy as np
import pytest

import lumora
from lumora import host_functions

from helpers import REPO, same


@pytest.fixture
def registered():
    """Registers host functions for one test and removes them afterwards."""
    names = []

    def register(name, fn):
        lumora.host_function(name, fn)
        names.append(name)
        return fn

    yield register
    for name in names:
        lumora.unregister_host_function(name)


def call(lumtest, name, *args, nout=1, trap=False):
    """(status, results) of lumtest calling the host function name through the host."""
    status, results = lumtest.call(2, "callhost", name, 1.0 if trap else 0.0, float(nout), *args)
    return status, results


def test_a_host_function_gets_python_values_and_gives_results(lumtest, registered, no_leaks):
    seen = []
    registered("lumfunc", lambda *args: seen.append(args) or {"OutputPorts": [], "VideoPort": np.zeros((0, 0))})
    status, results = call(lumtest, "lumfunc", "FnPorts", 0.0, [1, "x"])
    assert status == 0.0
    assert same(seen, [("FnPorts", 0.0, [1.0, "x"])])
    assert same(results, [{"OutputPorts": [], "VideoPort": np.zeros((0, 0))}])


def test_nout_is_passed_to_functions_that_ask_for_it(lumtest, registered):
    registered("several", lambda *, nout: tuple(float(k) for k in range(nout)))
    assert call(lumtest, "several", nout=3) == (0.0, [0.0, 1.0, 2.0])
    assert call(lumtest, "several", nout=0) == (0.0, [])


@pytest.mark.parametrize("returned, nout, expected", [
    (None, 1, [np.zeros((0, 0))]),
    ("text", 1, ["text"]),
    ((1, 2), 1, [[1.0, 2.0]]),  # one result asked for: a tuple is one cell value
    ([1, 2, 3], 2, [1.0, 2.0]),
    (42, 0, []),
])
def test_return_values_become_results(lumtest, registered, returned, nout, expected):
    registered("give", lambda: returned)
    assert same(call(lumtest, "give", nout=nout), (0.0, expected))


@pytest.mark.parametrize("fn, identifier, message", [
    (lambda: (_ for _ in ()).throw(ValueError("bad value")), "Python:ValueError", "ValueError: bad value"),
    (lambda: 1 / 0, "Python:ZeroDivisionError", "ZeroDivisionError: division by zero"),
    (lambda: (_ for _ in ()).throw(lumora.HostError("my:id", "Mine.")), "my:id", "Mine."),
    (lambda: {1, 2}, "Python:TypeError", "TypeError: Result #1 of host function 'failing': a value of type 'set'"),
    (lambda: (1,), "lumora:toofewresults", "Host function 'failing' gave 1 results; 2 were asked for."),
])
def test_a_failing_host_function_is_a_host_error_for_the_module(lumtest, registered, fn, identifier, message, no_leaks):
    registered("failing", fn)
    nout = 2 if identifier == "lumora:toofewresults" else 1
    with pytest.raises(lumora.HostError) as caught:
        call(lumtest, "failing", nout=nout)
    assert caught.value.identifier == identifier
    assert caught.value.message.startswith(message)
    # With the trap flag set the module gets a status instead, and nothing reaches Python.
    status, _ = call(lumtest, "failing", nout=nout, trap=True)
    assert status != 0.0


def test_the_python_exception_is_kept_as_the_cause(lumtest, registered):
    def fail():
        raise KeyError("missing")
    registered("failing", fail)
    with pytest.raises(lumora.HostError) as caught:
        call(lumtest, "failing")
    assert isinstance(caught.value.__cause__, KeyError)


def test_unknown_and_unregistered_host_functions(lumtest, registered):
    with pytest.raises(lumora.HostError) as caught:
        call(lumtest, "nosuchfunction")
    assert caught.value.identifier == "QLX:undefinedfunction"
    registered("temporary", lambda: 1.0)
    assert call(lumtest, "temporary") == (0.0, [1.0])
    lumora.unregister_host_function("temporary")
    assert call(lumtest, "temporary", trap=True)[0] != 0.0


@pytest.mark.parametrize("interruption", [KeyboardInterrupt, SystemExit])
def test_interrupts_inside_a_callback_reach_python_even_when_trapped(lumtest, registered, interruption, no_leaks):
    def interrupt():
        raise interruption()
    registered("interrupting", interrupt)
    with pytest.raises(interruption):
        call(lumtest, "interrupting", trap=True)
    assert lumtest("scalar") == 1.0


# ---- evalin / eval: host texts run as Python in __main__ ------------------------------------------

def test_evalin_runs_text_in_main(lumtest, main_namespace):
    assert call(lumtest, "evalin", "base", "answer_from_host = 6 * 7", nout=0) == (0.0, [])
    assert main_namespace["answer_from_host"] == 42
    assert call(lumtest, "evalin", "base", "answer_from_host + 1") == (0.0, [43])
    assert call(lumtest, "eval", "answer_from_host * 2") == (0.0, [84])


def test_host_texts_see_toolkit_functions_and_main_names_win(lumtest, main_namespace):
    calls = []
    lumora.toolkit_function(lambda fig, what: calls.append((float(fig), what)), name="lumrecordcallback")
    try:
        call(lumtest, "evalin", "base", "lumrecordcallback(lumgcbf, 'Start');", nout=0)
        assert calls == [(0.0, "Start")]
        main_namespace["lumrecordcallback"] = lambda fig, what: calls.append(("main", what))
        call(lumtest, "evalin", "base", "lumrecordcallback(lumgcbf, 'Frame');", nout=0)
        assert calls[-1] == ("main", "Frame")
    finally:
        del lumora.toolkit["lumrecordcallback"]


def test_a_failing_host_text_is_reported_on_stderr(lumtest, main_namespace, capsys):
    status, _ = call(lumtest, "evalin", "base", "undefined_name_here()", nout=0, trap=True)
    assert status != 0.0
    err = capsys.readouterr().err
    assert "Error in host text 'undefined_name_here()'" in err and "NameError" in err
    with pytest.raises(lumora.HostError) as caught:
        call(lumtest, "evalin", "base", "undefined_name_here()", nout=0)
    assert caught.value.identifier == "Python:NameError"


def test_evalin_knows_only_the_base_workspace(lumtest):
    with pytest.raises(lumora.HostError) as caught:
        call(lumtest, "evalin", "global", "1", nout=0)
    assert (caught.value.identifier, caught.value.message) == ("lumora:evalin", "Unknown workspace 'global'.")


# ---- errordlg, lumorahelp, lumgcbf -----------------------------------------------------------------

def test_errordlg_writes_to_stderr_and_returns(lumtest, capsys):
    assert call(lumtest, "errordlg", "LUMFUNC has returned an unexpected value.\n", "Fatal Error", "modal", nout=0) == (0.0, [])
    assert capsys.readouterr().err == "Fatal Error: LUMFUNC has returned an unexpected value.\n"


@pytest.fixture
def help_pages(tmp_path, monkeypatch):
    (tmp_path / "lumora_viewer.md").write_text("# The viewer\n")
    monkeypatch.setenv("LUMORA_DOCS_DIR", str(tmp_path))
    return tmp_path


def test_lumorahelp_prints_the_page_without_a_browser(lumtest, help_pages, monkeypatch, capsys, main_namespace):
    monkeypatch.setenv("LUMORA_NO_BROWSER", "1")
    status, _ = call(lumtest, "eval", "lumorahelp('lumora_viewer');", nout=0, trap=True)
    assert status == 0.0
    assert capsys.readouterr().out == f"Help for 'lumora_viewer': {help_pages / 'lumora_viewer.md'}\n"


def test_lumorahelp_opens_the_page_in_a_browser(lumtest, help_pages, monkeypatch, capsys):
    opened = []
    monkeypatch.delenv("LUMORA_NO_BROWSER", raising=False)
    monkeypatch.setenv("DISPLAY", ":99")
    monkeypatch.setattr(webbrowser, "get", lambda *a: object())
    monkeypatch.setattr(webbrowser, "open", lambda uri, *a, **k: opened.append(uri) or True)
    call(lumtest, "lumorahelp", "lumora_viewer", nout=0)
    assert opened == ["file://" + str(help_pages / "lumora_viewer.md")]
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("topic", ["no_such_topic", "../secret", "/etc/passwd", ""])
def test_lumorahelp_without_a_page(lumtest, help_pages, capsys, topic):
    call(lumtest, "lumorahelp", topic, nout=0)
    assert capsys.readouterr().out.startswith(f"No help page for '{topic}'.")


def test_lumgcbf_asks_tarnview_and_converts_to_a_number(lumtest, monkeypatch):
    asked = []

    def fake_tarnview(*args):
        asked.append(args)
        return 3.0

    monkeypatch.setattr(host_functions, "loaded_module", lambda name: fake_tarnview if name == "tarnview" else None)
    assert lumora.lumgcbf() == 3.0 and float(lumora.lumgcbf) == 3.0 and int(lumora.lumgcbf) == 3
    assert lumora.lumgcbf == 3
    assert lumtest("echo", lumora.lumgcbf) == 3.0
    assert call(lumtest, "lumgcbf") == (0.0, [3.0])
    assert asked and all(a == ("GetCallbackFigure",) for a in asked)
    monkeypatch.setattr(host_functions, "loaded_module", lambda name: None)
    assert lumora.lumgcbf() == 0.0


def test_host_functions_are_registered_at_import():
    for name in ("evalin", "eval", "errordlg", "lumorahelp", "lumgcbf"):
        assert name in lumora._lumora.host_function_names()
    assert {"lumgcbf", "lumorahelp", "errordlg"} <= set(lumora.toolkit)
    assert "eval" not in lumora.toolkit  # Python's own eval stays visible to host texts
    assert sys.modules["lumora"].run_text("1 + 1", 1) == 2
    assert os.environ.get("LUMORA_DOCS_DIR") or host_functions.docs_dir() == os.path.join(REPO, "docs")
