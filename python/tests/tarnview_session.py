"""tarnview for the end-to-end tests: loading it, and the commands this build does not have yet."""

import os
import re

import pytest

import lumora

NOT_IMPLEMENTED = "VR:notimplemented"

# Commands of tarnview's table whose subsystem is not in this build yet (they answer
# "VR:notimplemented"), with what they wait for. A test skips only for one of these, and says which;
# "VR:notimplemented" from any other command fails the test. test_tarnview checks that each still
# answers so: when a subsystem lands, its commands leave this list and the tests that skipped run.
NOT_IN_THIS_BUILD = {}

_UNAVAILABLE = re.compile(r"The command '([^']*)' is not available in this build\.")


def load_tarnview():
    """tarnview from the build; its absence is a failure, not a skip (every full build has it)."""
    return lumora.load_module("tarnview")


def _skip_if_not_built(message):
    """Skips the test when message says that a command of NOT_IN_THIS_BUILD is not available."""
    found = _UNAVAILABLE.search(message)
    if found and found.group(1) in NOT_IN_THIS_BUILD:
        pytest.skip(f"{found.group(1)}: {NOT_IN_THIS_BUILD[found.group(1)]}")


def run(tv, *args, nlhs=None):
    """tv(*args) (or tv.call(nlhs, *args)); skips the test only when the command is one this build
    does not have (NOT_IN_THIS_BUILD)."""
    try:
        return tv(*args) if nlhs is None else tv.call(nlhs, *args)
    except lumora.HostError as error:
        if error.identifier == NOT_IMPLEMENTED:
            _skip_if_not_built(error.message)
        raise


def skip_if_not_built(completed):
    """Skips a test whose command line run failed on a command this build does not have; any other
    "VR:notimplemented" fails it."""
    if NOT_IMPLEMENTED in completed.stderr:
        _skip_if_not_built(completed.stderr)
        pytest.fail(f"a command this build should have is not available: {completed.stderr.strip()}")


def has_display():
    return bool(os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))
