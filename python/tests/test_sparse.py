"""lumora.sparse, and sparse values through SciPy when it is installed (here a stand-in for it)."""

import sys
import types

import numpy as np
import pytest

import lumora
from lumora import conversions

from helpers import same


def test_triplets_add_up_sort_and_drop_zeros():
    s = lumora.sparse([1.0, 2.0, 3.0, -3.0, 4.0], [2, 0, 1, 1, 2], [0, 0, 1, 1, 0], (3, 2))
    assert s.shape == (3, 2) and s.nnz == 2
    assert s.indptr.tolist() == [0, 2, 2] and s.indices.tolist() == [0, 2] and s.data.tolist() == [2.0, 5.0]
    assert same(s.toarray(), np.array([[2.0, 0.0], [0.0, 0.0], [5.0, 0.0]]))


def test_from_csc_accepts_unsorted_columns():
    s = lumora.sparse.from_csc([1.0, 2.0, 3.0], [2, 0, 1], [0, 2, 3], (3, 2))
    assert s == lumora.sparse([1.0, 2.0, 3.0], [2, 0, 1], [0, 0, 1], (3, 2))


@pytest.mark.parametrize("args, error", [
    (([1.0], [3], [0], (3, 1)), ValueError),
    (([1.0], [0], [-1], (3, 1)), ValueError),
    (([1.0, 2.0], [0], [0], (3, 1)), ValueError),
    (([1j], [0], [0], (1, 1)), TypeError),
    (([1.0], [0.5], [0], (1, 1)), TypeError),
    (([1.0], [0], [0], (1,)), TypeError),
    (([], [], [], (-1, 1)), ValueError),
])
def test_bad_triplets_are_refused(args, error):
    with pytest.raises(error):
        lumora.sparse(*args)


@pytest.mark.parametrize("args", [
    ([1.0], [0], [0, 2], (1, 1)),      # indptr beyond the values
    ([1.0], [0], [0, 1, 0], (1, 2)),   # decreasing
    ([1.0], [5], [0, 1], (2, 1)),      # row out of range
])
def test_bad_compressed_columns_are_refused(args):
    with pytest.raises(ValueError):
        lumora.sparse.from_csc(*args)


class FakeCsc:
    """Just enough of scipy.sparse.csc_matrix for the front end's glue."""

    def __init__(self, parts, shape):
        self.data, self.indices, self.indptr = (np.asarray(p) for p in parts)
        self.shape = shape
        self.calls = []

    def tocsc(self, copy=False):
        self.calls.append("tocsc")
        return self

    def sum_duplicates(self):
        self.calls.append("sum_duplicates")

    def sort_indices(self):
        self.calls.append("sort_indices")


@pytest.fixture
def fake_scipy(monkeypatch):
    scipy = types.ModuleType("scipy")
    scipy_sparse = types.ModuleType("scipy.sparse")
    FakeCsc.__module__ = "scipy.sparse._csc"
    scipy_sparse.csc_matrix = FakeCsc
    scipy.sparse = scipy_sparse
    monkeypatch.setitem(sys.modules, "scipy", scipy)
    monkeypatch.setitem(sys.modules, "scipy.sparse", scipy_sparse)
    conversions.forget_scipy()
    yield scipy_sparse
    conversions.forget_scipy()


def test_with_scipy_sparse_results_are_csc_matrices_and_arguments_are_read(lumtest, fake_scipy):
    s = FakeCsc(([4.0, 5.0], [1, 0], [0, 1, 2]), (2, 2))
    back = lumtest("echo", s)
    assert isinstance(back, FakeCsc)
    assert s.calls == ["tocsc", "sum_duplicates", "sort_indices"]
    assert back.shape == (2, 2)
    assert (back.data.tolist(), back.indices.tolist(), back.indptr.tolist()) == ([4.0, 5.0], [1, 0], [0, 1, 2])


def test_complex_scipy_sparse_has_no_host_counterpart(lumtest, fake_scipy):
    with pytest.raises(TypeError, match="complex sparse"):
        lumtest("echo", FakeCsc(([1j], [0], [0, 1]), (1, 1)))
