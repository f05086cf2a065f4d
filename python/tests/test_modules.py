"""Loading, finding and unloading modules; the package as the build leaves it."""

import os
import subprocess
import sys

import pytest

import lumora
from lumora import _lumora

from helpers import REPO, lumtest_dir, lumtest_path

ENV = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))


def test_a_module_is_found_by_name_in_the_module_dirs(monkeypatch, lumtest):
    monkeypatch.setenv("LUMORA_MODULE_DIR", os.pathsep.join(["/nonexistent", lumtest_dir()]))
    assert lumora.module_dirs() == ["/nonexistent", lumtest_dir()]
    assert lumora.load_module("lumtest") is lumtest
    assert lumora.load_module(lumtest_path()) is lumtest
    assert lumora.loaded_module("lumtest") is lumtest


def test_the_default_module_dir_is_the_builds(monkeypatch):
    monkeypatch.delenv("LUMORA_MODULE_DIR", raising=False)
    assert lumora.module_dirs() == [os.path.join(_lumora.build_dir, "modules")]


@pytest.mark.parametrize("name, message", [
    ("nosuchmodule", r"Module 'nosuchmodule' was not found in "),
    ("/nonexistent/dir/thing.qlx", r"Module file '/nonexistent/dir/thing.qlx' does not exist."),
])
def test_a_missing_module_is_a_load_error(name, message):
    with pytest.raises(lumora.HostError, match=message) as caught:
        lumora.load_module(name)
    assert caught.value.identifier == "QLX:loadfailed"


def test_a_file_that_is_no_module_is_a_load_error(tmp_path):
    bogus = tmp_path / "bogus.qlx"
    bogus.write_text("not a shared object")
    with pytest.raises(lumora.HostError) as caught:
        lumora.load_module(str(bogus))
    assert caught.value.identifier == "QLX:loadfailed"
    assert "bogus.qlx" in caught.value.message


def test_unloading_runs_exit_handlers_and_later_calls_fail(module_copy, capsys):
    m = lumora.load_module(module_copy)
    assert repr(m) == f"<lumora module {os.path.realpath(module_copy)}>" and m.loaded
    m("atexit", "exit handler ran\n")
    lumora.unload_module(m)
    assert capsys.readouterr().out == "exit handler ran\n"
    assert not m.loaded and repr(m).endswith("(unloaded)>")
    with pytest.raises(lumora.HostError) as caught:
        m("scalar")
    assert caught.value.identifier == "lumora:unloaded"
    again = lumora.load_module(module_copy)
    assert again is not m and again("scalar") == 1.0


def test_a_module_with_a_running_timer_unloads_cleanly(module_copy):
    m = lumora.load_module(module_copy)
    m("timer", "start")
    lumora.pause(0.05)
    assert m("timer", "count") >= 1
    lumora.unload_module(m)
    lumora.pause(0.05)  # the timer went with the module: nothing calls into unloaded code
    fresh = lumora.load_module(module_copy)
    assert fresh("timer", "count") == 0


def run_python(code, cwd=REPO, env=ENV):
    return subprocess.run([sys.executable, "-c", code], cwd=cwd, env=env, capture_output=True, text=True, timeout=60)


def test_import_from_the_repository_root_with_the_build_on_the_path():
    result = run_python("import lumora, numpy; print(lumora.load_module)")
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("<function load_module")


def test_modules_unload_at_interpreter_exit():
    result = run_python(f"import lumora\nm = lumora.load_module({lumtest_path()!r})\nm('atexit', 'unloaded at exit\\n')\n")
    assert result.returncode == 0, result.stderr
    assert result.stdout == "unloaded at exit\n"
