"""Host events: pump() and pause() run module timers (the background pass), Ctrl+C ends a pause, and an
interactive prompt keeps them running while it waits."""

import math
import os
import signal
import subprocess
import sys
import threading
import time

import pytest

import lumora

from helpers import lumtest_path
from terminal import Terminal

ENV = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))


@pytest.fixture
def timer(lumtest):
    yield lumtest
    lumtest("timer", "stop")


def test_passes_run_only_while_events_are_pumped(timer):
    timer("timer", "start")
    time.sleep(0.1)
    assert timer("timer", "count") == 0  # a GLib timeout fires only when the host pumps
    lumora.pause(0.3)
    after_pause = timer("timer", "count")
    assert after_pause >= 3
    time.sleep(0.05)
    lumora.pump()
    assert timer("timer", "count") == after_pause + 1  # late rather than lost, and once


def test_pump_returns_when_nothing_is_ready(timer):
    timer("timer", "stop")
    assert lumora.pump() == 0


def test_passes_run_host_texts_in_main(timer, main_namespace):
    main_namespace["passes_seen"] = 0
    timer("timer", "start", "passes_seen += 1")
    lumora.pause(0.2)
    assert main_namespace["passes_seen"] == timer("timer", "count") >= 2


def test_a_failing_callback_text_does_not_end_the_pause(timer, main_namespace, capsys):
    timer("timer", "start", "1 / 0")
    lumora.pause(0.15)
    assert timer("timer", "count") >= 2
    assert "ZeroDivisionError" in capsys.readouterr().err


@pytest.mark.parametrize("text, interruption", [
    ("raise KeyboardInterrupt", KeyboardInterrupt),
    ("import sys; sys.exit(3)", SystemExit),
])
def test_an_interrupt_in_a_callback_ends_the_pause(timer, main_namespace, text, interruption):
    timer("timer", "start", text)
    started = time.monotonic()
    with pytest.raises(interruption):
        lumora.pause(30)
    assert time.monotonic() - started < 10
    timer("timer", "stop")
    assert timer("scalar") == 1.0


@pytest.mark.parametrize("seconds", [-1, math.nan])
def test_pause_needs_a_sensible_duration(seconds):
    with pytest.raises(ValueError):
        lumora.pause(seconds)


def test_only_the_host_thread_may_use_the_host(lumtest):
    errors = []

    def other_thread():
        for action in (lambda: lumtest("scalar"), lumora.pump, lambda: lumora.pause(0.01)):
            try:
                action()
            except RuntimeError as error:
                errors.append(str(error))

    t = threading.Thread(target=other_thread)
    t.start()
    t.join()
    assert len(errors) == 3 and all("host thread" in e for e in errors)


def test_ctrl_c_ends_a_pause_cleanly():
    script = (
        "import lumora, sys\n"
        f"m = lumora.load_module({lumtest_path()!r})\n"
        # 'ready' comes from a background pass: the signal surely arrives while the pause runs
        "m('timer', 'start', \"if 'said' not in globals(): said = True; print('ready', flush=True)\")\n"
        "try:\n"
        "    lumora.pause(60)\n"
        "except KeyboardInterrupt:\n"
        "    print('interrupted', flush=True)\n"
        "before = m('timer', 'count')\n"
        "lumora.pause(0.1)\n"
        "print('still running' if m('timer', 'count') > before else 'stuck', flush=True)\n"
    )
    p = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENV)
    try:
        assert p.stdout.readline() == b"ready\n"
        started = time.monotonic()
        p.send_signal(signal.SIGINT)
        out, err = p.communicate(timeout=20)
    finally:
        p.kill()
    assert out == b"interrupted\nstill running\n", err
    assert time.monotonic() - started < 10
    assert p.returncode == 0


def python_prompt(*setup):
    """An interactive Python on a pseudo-terminal with the test module loaded as m."""
    code = f"import lumora; m = lumora.load_module({lumtest_path()!r})\n" + "\n".join(setup)
    session = Terminal([sys.executable, "-q", "-i", "-c", code], env=ENV)
    session.expect(b">>> ")
    return session


@pytest.mark.parametrize("hook, expect_passes", [(True, True), (False, False)])
def test_the_prompt_pumps_events_while_it_waits(hook, expect_passes):
    session = python_prompt(f"lumora.set_input_hook({hook})", "m('timer', 'start')")
    try:
        time.sleep(0.5)  # the user thinks; the prompt waits
        session.type("print('PAS' 'SES', int(m('timer', 'count')))\n")  # the echoed line does not match
        session.expect(b"PASSES ")
        passes = int(session.expect(b">>> ").split(b"\r")[0])
        assert (passes >= 5) == expect_passes, passes
    finally:
        session.close()


def test_ctrl_c_at_a_pumping_prompt_interrupts_the_line_and_the_session_goes_on():
    session = python_prompt("m('timer', 'start')")
    try:
        session.type("unfinished line")
        time.sleep(0.2)
        session.type("\x03")
        session.expect(b"KeyboardInterrupt")
        session.expect(b">>> ")
        session.type("print('ALI' 'VE', m('timer', 'count') > 0)\n")
        session.expect(b"ALIVE True")
    finally:
        session.close()
