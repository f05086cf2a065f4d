"""What the extension asks of Python while it converts values: sparse parts, sparse and struct results.

SciPy is optional: sparse results are SciPy ``csc_matrix`` objects when SciPy can be imported, else
``lumora.sparse`` objects; both are accepted as arguments.
"""

import importlib

import numpy as np

from .sparse_matrix import sparse

_scipy_sparse = None
_scipy_checked = False


def _scipy():
    """scipy.sparse when it can be imported, else None (looked up once)."""
    global _scipy_sparse, _scipy_checked
    if not _scipy_checked:
        _scipy_checked = True
        try:
            _scipy_sparse = importlib.import_module("scipy.sparse")
        except ImportError:
            _scipy_sparse = None
    return _scipy_sparse


def forget_scipy():
    """Look for SciPy again at the next sparse result (for tests that install or hide it)."""
    global _scipy_sparse, _scipy_checked
    _scipy_sparse, _scipy_checked = None, False


def csc_parts(value):
    """(data, indices, indptr, rows, columns) of a sparse value, or None for anything else."""
    if isinstance(value, sparse):
        m, n = value.shape
        return (np.ascontiguousarray(value.data), np.ascontiguousarray(value.indices),
                np.ascontiguousarray(value.indptr), m, n)
    if type(value).__module__.startswith("scipy.sparse") and hasattr(value, "tocsc"):
        csc = value.tocsc(copy=True)
        csc.sum_duplicates()
        csc.sort_indices()
        if np.iscomplexobj(csc.data):
            raise TypeError("a complex sparse matrix has no host counterpart (the host keeps real sparse doubles).")
        m, n = csc.shape
        return (np.ascontiguousarray(csc.data, dtype=np.float64),
                np.ascontiguousarray(csc.indices, dtype=np.int64),
                np.ascontiguousarray(csc.indptr, dtype=np.int64), int(m), int(n))
    return None


def make_sparse(data, indices, indptr, shape):
    """A sparse result: SciPy's csc_matrix when SciPy is there, else a lumora.sparse."""
    sp = _scipy()
    if sp is not None:
        return sp.csc_matrix((data, indices, indptr), shape=shape)
    if np.iscomplexobj(data):
        result = sparse.__new__(sparse)
        result.data, result.indices, result.indptr, result.shape = data, indices, indptr, tuple(shape)
        return result
    return sparse.from_csc(data, indices, indptr, shape)


def struct_dtype(names):
    """The dtype of a struct array result: one object field per host field."""
    return np.dtype({"names": list(names), "formats": ["O"] * len(names)})
