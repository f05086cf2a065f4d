"""Conversions between Python values and host arrays, both ways, for every class and shape."""

import numpy as np
import pytest

import lumora
from lumora import _lumora

from helpers import host_view, same

NUMERIC_DTYPES = {
    "logical": np.bool_, "double": np.float64, "single": np.float32,
    "int8": np.int8, "uint8": np.uint8, "int16": np.int16, "uint16": np.uint16,
    "int32": np.int32, "uint32": np.uint32, "int64": np.int64, "uint64": np.uint64,
}


def counting(dims, dtype):
    """Element k (column-major) = k + 1, as lumtest's make builds it (logical: k odd)."""
    n = int(np.prod(dims))
    if dtype == np.bool_:
        values = np.arange(n) % 2 == 1
    else:
        values = np.arange(1, n + 1).astype(dtype)
    return values.reshape(dims, order="F")


# ---- Python -> host: class, dims and the bytes the host holds ------------------------------------

def column_major_bytes(a):
    return np.asarray(a).ravel(order="F").tobytes()


SCALAR_CASES = [
    # value, host class, dims, raw data
    (1.5, "double", [1, 1], np.float64(1.5).tobytes()),
    (3, "double", [1, 1], np.float64(3).tobytes()),
    (-(2 ** 53), "double", [1, 1], np.float64(-(2 ** 53)).tobytes()),
    (True, "logical", [1, 1], b"\x01"),
    (False, "logical", [1, 1], b"\x00"),
    ("abc", "char", [1, 3], b"abc"),
    ("h\u00e9llo \u263a", "char", [1, 10], "h\u00e9llo \u263a".encode()),
    ("a\x00b", "char", [1, 3], b"a\x00b"),
    ("", "char", [0, 0], b""),
    (b"\x00\xffz", "char", [1, 3], b"\x00\xffz"),
    (None, "double", [0, 0], b""),
    (np.float32(2.5), "single", [1, 1], np.float32(2.5).tobytes()),
    (np.int32(-7), "int32", [1, 1], np.int32(-7).tobytes()),
    (np.uint64(2 ** 64 - 1), "uint64", [1, 1], np.uint64(2 ** 64 - 1).tobytes()),
    (np.bool_(True), "logical", [1, 1], b"\x01"),
    (np.float64(0.25), "double", [1, 1], np.float64(0.25).tobytes()),
]


@pytest.mark.parametrize("value, cls, dims, data", SCALAR_CASES, ids=[repr(c[0])[:30] for c in SCALAR_CASES])
def test_scalars_and_text_reach_the_host_as_their_class(lumtest, value, cls, dims, data):
    assert host_view(lumtest, value)[:3] == (cls, dims, data)


def test_complex_scalar_is_complex_double_with_split_planes(lumtest):
    cls, dims, data, imag = host_view(lumtest, 2 - 3j)
    assert (cls, dims) == ("double", [1, 1])
    assert np.frombuffer(data, np.float64).tolist() == [2.0]
    assert np.frombuffer(imag, np.float64).tolist() == [-3.0]


@pytest.mark.parametrize("cls", sorted(NUMERIC_DTYPES))
@pytest.mark.parametrize("shape", [(2, 3), (4, 1), (1, 5), (2, 3, 4), (0, 3), (3, 0), (0, 0)])
def test_numpy_arrays_keep_class_and_shape_column_major(lumtest, cls, shape):
    a = counting(shape, NUMERIC_DTYPES[cls])
    c_order = np.ascontiguousarray(a)  # NumPy's default layout: the host copy reorders it
    got_cls, dims, data, _ = host_view(lumtest, c_order)
    assert (got_cls, dims) == (cls, list(shape))
    assert data == column_major_bytes(a)


@pytest.mark.parametrize("make_view", [
    lambda a: a[:, ::2],
    lambda a: a.T,
    lambda a: a[::-1, 1:],
    lambda a: np.asfortranarray(a),
    lambda a: a.astype(a.dtype.newbyteorder(">")),
], ids=["strided", "transposed", "reversed", "fortran", "big-endian"])
def test_views_and_byte_orders_are_copied_by_value(lumtest, make_view):
    base = np.arange(24, dtype=np.int32).reshape(4, 6)
    view = make_view(base)
    cls, dims, data, _ = host_view(lumtest, view)
    assert (cls, dims) == ("int32", list(view.shape))
    assert data == column_major_bytes(view.astype(np.int32))


@pytest.mark.parametrize("value, dims", [
    (np.arange(5.0), [1, 5]),
    (np.arange(0.0), [1, 0]),
    (np.array(7.0), [1, 1]),
    (np.ones((2, 3, 1)), [2, 3]),
    (np.ones((1, 1, 3)), [1, 1, 3]),
])
def test_shapes_below_two_dimensions_become_rows(lumtest, value, dims):
    assert host_view(lumtest, value)[1] == dims


@pytest.mark.parametrize("value, cls, widened", [
    (np.array([[1.5, -2]], dtype=np.float16), "single", np.array([[1.5, -2]], dtype=np.float32)),
])
def test_half_precision_widens_to_single(lumtest, value, cls, widened):
    assert host_view(lumtest, value)[:3] == (cls, [1, 2], column_major_bytes(widened))


@pytest.mark.parametrize("dtype", [np.complex128, np.complex64])
def test_complex_arrays_become_complex_double(lumtest, dtype):
    a = (np.arange(6).reshape(2, 3) + 1j * np.arange(10, 16).reshape(2, 3)).astype(dtype)
    cls, dims, data, imag = host_view(lumtest, a)
    assert (cls, dims) == ("double", [2, 3])
    assert data == column_major_bytes(a.real.astype(np.float64))
    assert imag == column_major_bytes(a.imag.astype(np.float64))


TEXT_ARRAY_CASES = [
    # NumPy string arrays: 1-D rows of one length, 0-D one text, 2-D+ single characters
    (np.array(["ab", "cd", "ef"]), [3, 2], b"acebdf"),
    (np.array(["xyz"]), [1, 3], b"xyz"),
    (np.array("xyz"), [1, 3], b"xyz"),
    (np.array([["a", "b"], ["c", "d"]]), [2, 2], b"acbd"),
    (np.array([["a", ""], ["c", "d"]]), [2, 2], b"ac\x00d"),
    (np.array(["\u00e9\u00ff"]), [1, 2], b"\xe9\xff"),
    (np.array([], dtype="U1"), [0, 0], b""),
]


@pytest.mark.parametrize("value, dims, data", TEXT_ARRAY_CASES)
def test_numpy_string_arrays_become_char_arrays(lumtest, value, dims, data):
    assert host_view(lumtest, value)[:3] == ("char", dims, data)


def test_lists_tuples_and_object_arrays_become_cells(lumtest):
    d = lumtest("describe", [1, "a", (True,), []])
    assert (d["class"], d["dims"].tolist()) == ("cell", [[1.0, 4.0]])
    assert [e["class"] for e in d["elements"]] == ["double", "char", "cell", "cell"]
    assert d["elements"][3]["dims"].tolist() == [[1.0, 0.0]]
    objects = lumtest("describe", np.array([["a", "bc"], ["d", ""]], dtype=object))
    assert (objects["class"], objects["dims"].tolist()) == ("cell", [[2.0, 2.0]])
    # column-major: a, d, bc, ""
    assert [np.asarray(e["data"], np.uint8).tobytes() for e in objects["elements"]] == [b"a", b"d", b"bc", b""]


def test_dicts_become_structs_with_fields_in_order(lumtest):
    d = lumtest("describe", {"z": 1, "a": "text", "m": {"inner": [1, 2]}})
    assert (d["class"], d["dims"].tolist(), d["fields"]) == ("struct", [[1.0, 1.0]], ["z", "a", "m"])
    assert [e["class"] for e in d["elements"]] == ["double", "char", "struct"]
    empty = lumtest("describe", {})
    assert (empty["class"], empty["fields"]) == ("struct", [])


def test_structured_arrays_become_struct_arrays(lumtest):
    a = np.zeros((2, 3), dtype=[("pos", "O"), ("n", "i4")])
    for k, (i, j) in enumerate(np.ndindex(2, 3)):
        a[i, j] = ("p%d%d" % (i, j), 10 * i + j)
    d = lumtest("describe", a)
    assert (d["class"], d["dims"].tolist(), d["fields"]) == ("struct", [[2.0, 3.0]], ["pos", "n"])
    back = lumtest("echo", a)
    assert back.dtype.names == ("pos", "n") and back.shape == (2, 3)
    assert back[1, 2]["pos"] == "p12" and back[1, 2]["n"] == 12


def test_sparse_reaches_the_host_in_compressed_columns(lumtest):
    s = lumora.sparse([5.0, 1.0, 2.0, 3.0], [2, 0, 1, 0], [0, 0, 2, 2], (3, 4))
    d = lumtest("describe", s)
    assert (d["class"], d["dims"].tolist(), d["sparse"]) == ("double", [[3.0, 4.0]], True)
    assert np.ravel(d["jc"]).tolist() == [0, 2, 2, 4, 4]
    assert np.ravel(d["ir"]).tolist() == [0, 2, 0, 1]
    assert np.frombuffer(np.asarray(d["data"], np.uint8).tobytes(), np.float64).tolist() == [1, 5, 3, 2]


# ---- host -> Python: what each class and shape becomes ------------------------------------------

@pytest.mark.parametrize("cls", sorted(NUMERIC_DTYPES))
@pytest.mark.parametrize("dims", [[2, 3], [3, 1], [1, 4], [2, 3, 2], [0, 0], [0, 3]])
def test_numeric_arrays_come_back_with_host_class_and_shape(lumtest, cls, dims):
    got = lumtest("make", cls, np.array(dims, dtype=float))
    assert same(got, counting(dims, NUMERIC_DTYPES[cls]))


@pytest.mark.parametrize("cls, expected", [
    ("double", 1.0), ("single", 1.0), ("int8", 1), ("uint8", 1), ("int16", 1), ("uint16", 1),
    ("int32", 1), ("uint32", 1), ("int64", 1), ("uint64", 1), ("logical", False),
])
def test_one_by_one_arrays_come_back_as_python_scalars(lumtest, cls, expected):
    assert same(lumtest("make", cls, [1, 1]), expected)


def test_complex_double_comes_back_complex(lumtest):
    assert same(lumtest("make", "double", [1, 1], True), 1 - 1j)
    got = lumtest("make", "double", [2, 2, 2], True)
    expected = (np.arange(1, 9) * (1 - 1j)).reshape((2, 2, 2), order="F")
    assert same(got, expected)


@pytest.mark.parametrize("dims, expected", [
    ([1, 5], "abcde"),
    ([0, 0], ""),
    ([1, 0], ""),
    ([2, 3], np.array([["a", "c", "e"], ["b", "d", "f"]])),
    ([3, 1], np.array([["a"], ["b"], ["c"]])),
    ([0, 3], np.zeros((0, 3), dtype="U1")),
    ([2, 2, 2], np.array(list("abcdefgh")).reshape((2, 2, 2), order="F")),
])
def test_char_rows_come_back_as_str_and_matrices_as_char_arrays(lumtest, dims, expected):
    assert same(lumtest("make", "char", dims), expected)


@pytest.mark.parametrize("dims, expected", [
    ([1, 3], [1.0, 2.0, 3.0]),
    ([3, 1], [1.0, 2.0, 3.0]),
    ([0, 0], []),
    ([1, 0], []),
    ([2, 3], [[1.0, 3.0, 5.0], [2.0, 4.0, 6.0]]),
])
def test_cells_come_back_as_lists(lumtest, dims, expected):
    assert same(lumtest("make", "cell", dims), expected)


def test_nd_cells_come_back_as_object_arrays(lumtest):
    got = lumtest("make", "cell", [2, 1, 2])
    assert got.dtype == object and got.shape == (2, 1, 2)
    assert [got[0, 0, 0], got[1, 0, 0], got[0, 0, 1], got[1, 0, 1]] == [1.0, 2.0, 3.0, 4.0]


@pytest.mark.parametrize("dims", [[1, 2], [2, 2], [0, 0], [1, 0]])
def test_struct_arrays_come_back_as_structured_arrays(lumtest, dims):
    got = lumtest("make", "struct", dims)
    assert got.dtype.names == ("a", "b") and got.shape == tuple(dims)
    flat = got.ravel(order="F")
    assert [e["a"] for e in flat] == [float(k + 1) for k in range(flat.size)]
    assert [e["b"] for e in flat] == ["s%d" % k for k in range(flat.size)]


def test_one_struct_comes_back_as_dict(lumtest):
    assert same(lumtest("make", "struct", [1, 1]), {"a": 1.0, "b": "s0"})


def test_cell_elements_never_set_read_as_empty_double(lumtest):
    assert same(lumtest("blankcell", 1.0, 2.0), [np.zeros((0, 0)), np.zeros((0, 0))])


def test_sparse_comes_back_as_scipy_when_installed_else_lumora_sparse(lumtest, sparse_result_type):
    s = lumtest("sparse", 3.0, 2.0, np.array([1.0, 0, 2]), np.array([0.0, 1, 3]), np.array([4.0, 5, 6]))
    assert type(s) is sparse_result_type
    assert s.shape == (3, 2)
    assert same(s.toarray(), np.array([[0.0, 5.0], [4.0, 0.0], [0.0, 6.0]]))


@pytest.mark.parametrize("ir, jc", [
    ([0.0, 7.0], [0.0, 1.0, 2.0]),   # a row beyond the matrix
    ([0.0, 1.0], [0.0, 2.0, 1.0]),   # decreasing column starts
    ([0.0, 1.0], [0.0, 1.0, 9.0]),   # column starts beyond the stored values
])
def test_inconsistent_sparse_from_a_module_is_refused_cleanly(lumtest, ir, jc, no_leaks):
    with pytest.raises(ValueError, match="inconsistent"):
        lumtest("sparse", 3.0, 2.0, np.array(ir), np.array(jc), np.array([1.0, 2.0]))


# ---- both ways -----------------------------------------------------------------------------------

ROUND_TRIPS = [
    (1.5, 1.5), (7, 7.0), (True, True), (1 + 2j, 1 + 2j), ("text", "text"), ("", ""),
    ("\udcff raw byte", "\udcff raw byte"),
    (None, np.zeros((0, 0))),
    ([], []), ([1, [2, ["x"]]], [1.0, [2.0, ["x"]]]), ((1, "a"), [1.0, "a"]),
    ({"a": {"b": {"c": [1, 2]}}, "d": "e"}, {"a": {"b": {"c": [1.0, 2.0]}}, "d": "e"}),
    ({}, {}),
    ([{"a": 1}, {"a": np.eye(2)}], [{"a": 1.0}, {"a": np.eye(2)}]),
    (np.arange(5.0), np.arange(5.0).reshape(1, 5)),
    (np.zeros((0, 4), np.int16), np.zeros((0, 4), np.int16)),
    (np.zeros((2, 0), bool), np.zeros((2, 0), bool)),
    (np.array([["ab"], ["cd"]], dtype=object), ["ab", "cd"]),
    (np.array(["ab", "cd"]), np.array([["a", "b"], ["c", "d"]])),
]


@pytest.mark.parametrize("value, expected", ROUND_TRIPS, ids=[repr(v)[:40] for v, _ in ROUND_TRIPS])
def test_round_trip_through_the_host(lumtest, value, expected, no_leaks):
    assert same(lumtest("echo", value), expected)


def compressed_columns(s):
    return (s.shape, np.asarray(s.data).tolist(), np.asarray(s.indices).tolist(), np.asarray(s.indptr).tolist())


@pytest.mark.parametrize("value", [
    lumora.sparse([1.0, 2.0], [0, 1], [1, 1], (2, 3)),
    lumora.sparse([], [], [], (0, 0)),
], ids=repr)
def test_sparse_round_trip_through_the_host(lumtest, value, sparse_result_type, no_leaks):
    back = lumtest("echo", value)
    assert type(back) is sparse_result_type
    assert compressed_columns(back) == compressed_columns(value)


@pytest.mark.parametrize("layout", ["csc", "csr", "coo"])
def test_scipy_matrices_of_any_layout_reach_the_host_and_come_back(lumtest, real_scipy, layout, no_leaks):
    dense = np.array([[0.0, 2.5, 0.0], [1.0, 0.0, -3.0]])
    back = lumtest("echo", getattr(real_scipy, f"{layout}_matrix")(dense))
    assert type(back) is real_scipy.csc_matrix
    assert same(back.toarray(), dense)


@pytest.mark.parametrize("cls", sorted(NUMERIC_DTYPES))
@pytest.mark.parametrize("shape", [(3, 2), (2, 2, 3), (0, 0)])
def test_numpy_round_trip_keeps_everything(lumtest, cls, shape):
    a = counting(shape, NUMERIC_DTYPES[cls])
    assert same(lumtest("echo", a), a)


@pytest.mark.parametrize("make", [
    lambda m: m("make", "char", [2, 3, 2]),
    lambda m: m("make", "char", [3, 4]),
    lambda m: m("make", "struct", [2, 3]),
    lambda m: m("make", "double", [2, 3, 4], True),
])
def test_host_values_survive_a_trip_through_python(lumtest, make):
    value = make(lumtest)
    assert same(lumtest("echo", value), value)


def test_host_array_bytes_are_column_major_for_a_big_single_matrix():
    a = np.random.default_rng(1).random((1000, 3), dtype=np.float32)
    host = _lumora.HostArray(a)
    assert (host.class_name, host.dims) == ("single", [1000, 3])
    assert same(host.value(), a)


# ---- values without a host counterpart ----------------------------------------------------------

class Opaque:
    pass


def self_holding_list():
    a = []
    a.append(a)
    return a


BAD_ARGUMENTS = [
    # arguments after the command name (Argument #2 onwards), the error, a part of its message
    ((set([1]),), TypeError, r"Argument #2: a value of type 'set' has no host counterpart"),
    ((1, frozenset()), TypeError, r"Argument #3: a value of type 'frozenset'"),
    ((np.array([1, "x"], dtype=object),), TypeError, r"Argument #2, element 1: a NumPy object array can hold only str"),
    ((np.array([None], dtype=object),), TypeError, r"Argument #2, element 1: .*'NoneType'"),
    ((np.array(["ab", "abc"]),), TypeError, r"Argument #2: the strings of a NumPy string array must all have the same length"),
    ((np.array([["ab", "c"]]),), TypeError, r"Argument #2, element 1: a NumPy string array of two or more dimensions"),
    ((np.array(["\u263a"]),), TypeError, r"Argument #2, element 1: a character of a char matrix must fit in one byte"),
    ((Opaque(),), TypeError, r"Argument #2: a value of type 'Opaque'"),
    (([1, {"k": {2}}],), TypeError, r"Argument #2, element 2, field 'k': a value of type 'set'"),
    (({1: 2},), TypeError, r"Argument #2: a dict key of type 'int'"),
    (({"": 2},), TypeError, r"Argument #2: a struct field name cannot be empty"),
    ((np.zeros(2, dtype=np.longdouble),), TypeError, r"Argument #2: a NumPy array of dtype 'float128'"),
    ((np.array(["2020-01-01"], dtype="datetime64[D]"),), TypeError, r"Argument #2: a NumPy array of dtype"),
    ((np.array([b"ab"]),), TypeError, r"Argument #2: a NumPy array of dtype '\|S2'"),
    ((self_holding_list(),), TypeError, r"Argument #2(, element 1)+: a value nested more than 200 levels deep"),
    ((10 ** 400,), OverflowError, r"Argument #2: the int is too large for a double"),
    (("\ud800",), TypeError, r"Argument #2: text with unpaired surrogates"),
]


@pytest.mark.parametrize("args, error, message", BAD_ARGUMENTS, ids=[m[:40] for _, _, m in BAD_ARGUMENTS])
def test_values_without_host_counterpart_are_refused_naming_their_position(lumtest, args, error, message, no_leaks):
    with pytest.raises(error, match=message):
        lumtest("echo", *args)
    assert lumtest("scalar") == 1.0  # the host still works


@pytest.mark.parametrize("corrupt, message", [
    (lambda s: setattr(s, "indices", np.array([5], dtype=np.int64)), "row index of a sparse matrix is out of range"),
    (lambda s: setattr(s, "indptr", np.array([0, 1, 0], dtype=np.int64)), "column starts"),
    (lambda s: setattr(s, "indices", np.array([0, 1], dtype=np.int64)), "as many row indices as values"),
    (lambda s: setattr(s, "shape", (-1, 2)), "negative dimension"),
])
def test_a_tampered_sparse_matrix_is_refused(lumtest, corrupt, message, no_leaks):
    s = lumora.sparse([1.0], [0], [1], (2, 2))
    corrupt(s)
    with pytest.raises(ValueError, match="Argument #2: .*" + message):
        lumtest("echo", s)


def test_lumora_values_convert_through_their_hook(lumtest):
    class Figure:
        def __lumora_value__(self):
            return 4.0
    assert lumtest("echo", Figure()) == 4.0
