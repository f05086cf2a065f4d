"""Fixtures of the front end's tests: the test module, leak checks, __main__ clean-up."""

import sys

import pytest

import lumora
from lumora import _lumora

from helpers import lumtest_path


@pytest.fixture(scope="session")
def lumtest():
    return lumora.load_module(lumtest_path())


@pytest.fixture
def no_leaks():
    """Fails the test when host arrays made during it outlive it."""
    before = _lumora.live_array_count()
    yield
    assert _lumora.live_array_count() == before


@pytest.fixture
def main_namespace():
    """__main__'s namespace, where host texts run; names a test adds are removed afterwards."""
    main = sys.modules["__main__"].__dict__
    before = set(main)
    yield main
    for name in set(main) - before:
        del main[name]
