"""``lumora.sparse``: a sparse double matrix in the host's compressed-column form."""

import numpy as np


class sparse:
    """A real sparse double matrix in compressed-column form, the way the host keeps it.

    ``sparse(data, rows, cols, shape)`` builds it from triplets: value ``data[k]`` at row ``rows[k]``
    and column ``cols[k]`` (0-based). Values at the same position add up; zeros are not stored.
    ``sparse.from_csc(data, indices, indptr, shape)`` takes compressed-column arrays directly.
    The arrays are ``data``, ``indices`` (row of each value) and ``indptr`` (where each column starts),
    with ``shape`` = (rows, columns), as in SciPy's ``csc_matrix``.
    """

    __slots__ = ("data", "indices", "indptr", "shape")

    def __init__(self, data, rows, cols, shape):
        m, n = _shape(shape)
        data = np.asarray(data)
        if np.iscomplexobj(data):
            raise TypeError("lumora.sparse holds real values (the host has no complex sparse input).")
        data = data.astype(np.float64, copy=False).ravel()
        rows = _indices(rows, "rows").ravel()
        cols = _indices(cols, "cols").ravel()
        if not (data.size == rows.size == cols.size):
            raise ValueError("data, rows and cols must have the same length.")
        if rows.size and (rows.min() < 0 or rows.max() >= m):
            raise ValueError(f"a row index is outside 0..{m - 1}.")
        if cols.size and (cols.min() < 0 or cols.max() >= n):
            raise ValueError(f"a column index is outside 0..{n - 1}.")
        self._set_from_triplets(data, rows, cols, m, n)

    @classmethod
    def from_csc(cls, data, indices, indptr, shape):
        """A matrix from compressed-column arrays; unsorted rows and repeated positions are allowed."""
        m, n = _shape(shape)
        data = np.asarray(data)
        if np.iscomplexobj(data):
            raise TypeError("lumora.sparse holds real values (the host has no complex sparse input).")
        data = data.astype(np.float64, copy=False).ravel()
        indices = _indices(indices, "indices").ravel()
        indptr = _indices(indptr, "indptr").ravel()
        if indptr.size != n + 1:
            raise ValueError(f"indptr must have columns + 1 = {n + 1} entries.")
        if indptr[0] != 0 or np.any(np.diff(indptr) < 0) or indptr[-1] != data.size:
            raise ValueError("indptr must rise from 0 to the number of values without decreasing.")
        if indices.size != data.size:
            raise ValueError("indices and data must have the same length.")
        if indices.size and (indices.min() < 0 or indices.max() >= m):
            raise ValueError(f"a row index is outside 0..{m - 1}.")
        cols = np.repeat(np.arange(n, dtype=np.int64), np.diff(indptr))
        self = cls.__new__(cls)
        self._set_from_triplets(data, indices, cols, m, n)
        return self

    def _set_from_triplets(self, data, rows, cols, m, n):
        order = np.lexsort((rows, cols))
        rows, cols, data = rows[order], cols[order], data[order]
        if data.size:
            # Sum values that share a position, then drop zeros.
            starts = np.flatnonzero(np.r_[True, (rows[1:] != rows[:-1]) | (cols[1:] != cols[:-1])])
            data = np.add.reduceat(data, starts)
            rows, cols = rows[starts], cols[starts]
            keep = data != 0
            data, rows, cols = data[keep], rows[keep], cols[keep]
        self.data = np.ascontiguousarray(data, dtype=np.float64)
        self.indices = np.ascontiguousarray(rows, dtype=np.int64)
        self.indptr = np.zeros(n + 1, dtype=np.int64)
        np.cumsum(np.bincount(cols, minlength=n), out=self.indptr[1:])
        self.shape = (m, n)

    @property
    def nnz(self):
        """How many values are stored."""
        return int(self.data.size)

    def toarray(self):
        """The matrix as a dense 2-D NumPy array."""
        dense = np.zeros(self.shape, dtype=self.data.dtype)
        cols = np.repeat(np.arange(self.shape[1]), np.diff(self.indptr))
        dense[self.indices, cols] = self.data
        return dense

    def __eq__(self, other):
        if not isinstance(other, sparse):
            return NotImplemented
        return (self.shape == other.shape and np.array_equal(self.indptr, other.indptr)
                and np.array_equal(self.indices, other.indices) and np.array_equal(self.data, other.data))

    __hash__ = None

    def __repr__(self):
        return f"<lumora.sparse {self.shape[0]}x{self.shape[1]} with {self.nnz} stored values>"


def _shape(shape):
    try:
        m, n = (int(d) for d in shape)
    except (TypeError, ValueError):
        raise TypeError("shape must be a pair (rows, columns).") from None
    if m < 0 or n < 0:
        raise ValueError("shape cannot be negative.")
    return m, n


def _indices(values, name):
    values = np.asarray(values)
    if values.size == 0:
        return values.astype(np.int64).ravel()
    if values.dtype.kind not in "iu":
        if values.dtype.kind == "f" and np.all(values == np.floor(values)):
            return values.astype(np.int64)
        raise TypeError(f"{name} must be integers.")
    return values.astype(np.int64, copy=False)
