"""Deployed applications: the packer, TALMENv1's statuses and output rules, and the signed component."""

import os
import shutil
import socket
import subprocess
import sys
import textwrap

import pytest

from lumora import deploy as packer
from lumora.modules import _deployed_arguments
from tarnview_session import has_display

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHOWCASE = os.path.join(REPO, "examples", "worlds", "showcase.wrl")
LAUNCHER = os.path.join(packer.build_dir(), "bin", "TALMENv1")

pytestmark = pytest.mark.skipif(not os.path.exists(LAUNCHER), reason="TALMENv1 is not built")

QUICK_APP = """
import sys
import lumora

def main(*args):
    print("args", list(args), "deployed", lumora.isdeployed())
    if args and args[0] == "raise":
        raise ValueError("the application gave up")
    if args and args[0] == "exit":
        sys.exit(int(args[1]))
"""


def pack(tmp_path, source, name="app"):
    script = tmp_path / f"{name}.py"
    script.write_text(textwrap.dedent(source))
    out = tmp_path / "deployed"
    launcher = packer.deploy(str(script), "Test", str(out))
    return out, launcher


def run(launcher, *args, env=None, timeout=60):
    # From another folder: the component is found through the launcher's own path.
    return subprocess.run([launcher, *args], capture_output=True, text=True, timeout=timeout, cwd="/",
                          env=env)


@pytest.fixture(scope="module")
def quick(tmp_path_factory):
    return pack(tmp_path_factory.mktemp("quick"), QUICK_APP)


def test_the_folder_holds_the_launcher_description_and_files(quick):
    out, launcher = quick
    assert os.path.realpath(launcher) == os.path.realpath(LAUNCHER)
    for name in ("TALMENv1.manifest", "TALMENv1.sig", "component/app.py", "toolbox/lumora/lumora/__init__.py"):
        assert (out / name).is_file(), name


def test_main_gets_the_arguments_and_runs_deployed(quick):
    done = run(quick[1], "a", "b c")
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout == "args ['a', 'b c'] deployed True\n"


@pytest.mark.parametrize("args, status", [(("exit", "3"),  3), (("raise",), 1), (("exit", "0"), 0)])
def test_the_status_is_mains(quick, args, status):
    done = run(quick[1], *args)
    assert done.returncode == status
    if args[0] == "raise":
        assert "ValueError: the application gave up" in done.stderr


def test_a_runtime_that_cannot_start_ends_with_status_0(quick):
    done = run(quick[1], env={**os.environ, "LUMORA_DEPLOY_PYTHON": "/nonexistent/python3"})
    assert done.returncode == 0
    assert done.stdout == ""
    assert done.stderr.startswith("TALMENv1: the Python interpreter /nonexistent/python3 cannot be run")


def test_error_texts_end_with_exactly_one_line_feed(tmp_path, quick):
    # A text without a final line feed gets one; a traceback, which ends with one, is left as it is.
    _, launcher = pack(tmp_path, "def start():\n    pass\n")
    done = run(launcher)
    assert done.returncode == 1
    assert done.stderr == "TALMENv1: the application module 'app' has no function 'main'\n"
    raised = run(quick[1], "raise")
    assert raised.stderr.endswith("gave up\n") and not raised.stderr.endswith("\n\n")


def test_a_syntax_error_is_reported_not_crashed_on(tmp_path):
    _, launcher = pack(tmp_path, "def main(:\n    pass\n")
    done = run(launcher)
    assert done.returncode == 1
    assert "SyntaxError" in done.stderr


def _edit(path):
    path.write_bytes(path.read_bytes() + b"\n# changed\n")


TAMPERING = {
    "changed script": (lambda out: _edit(out / "component" / "app.py"), "changed after packing"),
    "changed package": (lambda out: _edit(out / "toolbox/lumora/lumora/modules.py"), "changed after packing"),
    "removed file": (lambda out: (out / "toolbox/lumora/lumora/errors.py").unlink(), "incomplete"),
    "added module": (lambda out: (out / "component" / "sitecustomize.py").write_text("x = 1\n"), "did not sign"),
    "edited description": (lambda out: _edit(out / "TALMENv1.manifest"), "signature"),
    "no description": (lambda out: (out / "TALMENv1.manifest").unlink(), "description"),
    "no signature": (lambda out: (out / "TALMENv1.sig").unlink(), "signature"),
    "other signature": (lambda out: (out / "TALMENv1.sig").write_text("00" * 64 + "\n"), "signature"),
}


@pytest.mark.parametrize("case", sorted(TAMPERING))
def test_a_tampered_component_is_refused(tmp_path, quick, case):
    out = tmp_path / "copy"
    shutil.copytree(quick[0], out, symlinks=True)
    change, message = TAMPERING[case]
    change(out)
    done = run(str(out / "TALMENv1"), "a")
    assert done.returncode == 255  # -1: the component instance could not be made
    assert done.stdout == ""
    assert done.stderr.startswith("TALMENv1: refusing to start: ") and message in done.stderr
    assert done.stderr.endswith("\n") and done.stderr.count("\n") == 1


@pytest.mark.parametrize("args, deployed", [
    (("Initialize", {"preferences": {}}), {"preferences": {}, "isdeployed": True}),
    (("init",), {"isdeployed": True}),
    (("INITIALIZE", {"isdeployed": False}), {"isdeployed": True}),
])
def test_initialize_inside_a_deployed_application_says_deployed(args, deployed):
    assert _deployed_arguments(args)[1] == deployed


@pytest.mark.parametrize("args", [("Cleanup",), ("LMT3LoadScene", "a.wrl"), ("Initialize", "not a struct"), ()])
def test_other_calls_pass_unchanged(args):
    assert _deployed_arguments(args) == args


@pytest.mark.parametrize("problem, message", [
    ("not-python.txt", "is not a Python script"),
    ("bad-name.py", "must be a Python module name"),
])
def test_the_packer_refuses_what_it_cannot_pack(tmp_path, problem, message):
    (tmp_path / problem).write_text("def main():\n    pass\n")
    with pytest.raises(packer.DeployError, match=message):
        packer.deploy(str(tmp_path / problem), "Test", str(tmp_path / "out"))


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


FIGURE_APP = """
import socket
import time
import numpy as np
import lumora

def main(world, seconds, port, fail=""):
    tv = lumora.load_module("tarnview")
    tv("Initialize", {"preferences": {"HttpPort": float(port)}})
    w = tv("LMT3LoadScene", world)
    tv("LMT3SceneOpen", w)
    figure = tv("LMT3ViewScene", w, np.array([40.0, 40.0, 320.0, 240.0]), 0.0)
    with socket.socket() as s:
        print("http server", "up" if s.connect_ex(("127.0.0.1", int(port))) == 0 else "absent")
    if fail:
        raise RuntimeError("failed with a figure open")
    started = time.monotonic()

    def close():
        print(f"closing figure {figure:g} after {time.monotonic() - started:.1f} s", flush=True)
        tv("LMT3RemoveView", figure)

    lumora.call_later(float(seconds), close)
    print("main returned", flush=True)
"""


@pytest.fixture(scope="module")
def figure_app(tmp_path_factory):
    if not has_display():
        pytest.skip("figures need a display")
    return pack(tmp_path_factory.mktemp("figure"), FIGURE_APP)[1]


def test_a_figure_keeps_the_application_until_a_timer_closes_it(figure_app):
    done = run(figure_app, SHOWCASE, "0.3", str(_free_port()))
    assert done.returncode == 0, done.stderr
    # The timer runs only while the launcher waits for the figure: the wait ended after the close.
    assert done.stdout.splitlines() == ["http server absent", "main returned", "closing figure 1 after 0.3 s"]


def test_main_failing_with_a_figure_open_ends_at_once(figure_app):
    done = run(figure_app, SHOWCASE, "0.3", str(_free_port()), "fail", timeout=30)
    assert done.returncode == 1
    assert "RuntimeError: failed with a figure open" in done.stderr
    assert "main returned" not in done.stdout
