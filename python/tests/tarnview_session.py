"""tarnview for the end-to-end tests: loading it, and calls that skip while a command is not built yet."""

import os

import pytest

import lumora

NOT_IMPLEMENTED = "VR:notimplemented"


def load_tarnview():
    """tarnview from the build; its absence is a failure, not a skip (every full build has it)."""
    return lumora.load_module("tarnview")


def run(tv, *args, nlhs=None):
    """tv(*args) (or tv.call(nlhs, *args)); skips the test while tarnview answers "VR:notimplemented"."""
    try:
        return tv(*args) if nlhs is None else tv.call(nlhs, *args)
    except lumora.HostError as error:
        if error.identifier == NOT_IMPLEMENTED:
            pytest.skip(f"{args[0]}: {error.message}")
        raise


def skip_if_not_implemented(completed):
    """Skips a test whose command line run reported "VR:notimplemented"."""
    if NOT_IMPLEMENTED in completed.stderr:
        pytest.skip(completed.stderr.strip().splitlines()[-1])


def has_display():
    return bool(os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))
