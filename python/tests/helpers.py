"""Helpers of the front end's tests: where the test module is, deep comparison of values."""

import os

import numpy as np

from lumora import _lumora

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CORPUS = os.path.abspath(os.path.join(REPO, "..", "shared", "corpus", "castle"))
WORLDS = os.path.join(REPO, "examples", "worlds")


def lumtest_dir():
    return os.environ.get("LUMORA_TEST_MODULE_DIR") or os.path.join(_lumora.build_dir, "python", "testmodules")


def lumtest_path():
    return os.path.join(lumtest_dir(), "lumtest.qlx")


def same(a, b):
    """Deep equality that also compares Python types, NumPy dtypes and shapes."""
    if isinstance(a, np.ndarray) or isinstance(b, np.ndarray):
        if not (isinstance(a, np.ndarray) and isinstance(b, np.ndarray)):
            return False
        if a.dtype != b.dtype or a.shape != b.shape:
            return False
        if a.dtype.names is not None:
            return all(same(x[n], y[n]) for x, y in zip(a.ravel(order="F"), b.ravel(order="F")) for n in a.dtype.names)
        if a.dtype == object:
            return all(same(x, y) for x, y in zip(a.ravel(order="F"), b.ravel(order="F")))
        return np.array_equal(a, b)
    if type(a) is not type(b):
        return False
    if isinstance(a, (list, tuple)):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return list(a) == list(b) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, float) and a != a:
        return b != b
    return a == b


def host_view(lumtest, value):
    """What the host holds for value: (class, dims, raw data bytes, raw imaginary bytes)."""
    d = lumtest("describe", value)
    dims = [int(x) for x in np.ravel(d["dims"])]
    data = np.asarray(d["data"], dtype=np.uint8).tobytes()
    imag = np.asarray(d["imag"], dtype=np.uint8).tobytes()
    return d["class"], dims, data, imag
