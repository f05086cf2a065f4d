/*
 * Turns one Python value into a newly created host array, recursively. ToHost::convert starts
 * convertValue at depth 0, which picks a branch by Python type: numbers become 1x1 arrays, str and
 * bytes become char rows, lists and tuples become 1xn cells, dicts become 1x1 structs, NumPy
 * arrays follow their dtype kind, sparse objects come from the bridge's parts, and objects with
 * the hook convert what it returns. The container builders call convertValue again with depth + 1,
 * so kMaxDepth bounds every chain of nesting. Each failure sets a Python exception whose text
 * starts with the Location, then throws py::error_already_set. A child array passes from its
 * qlx::ArrayPtr into its parent only once it has been stored.
 */
#include "ToHost.hpp"

#include "NumpyApi.hpp"
#include "PythonBridge.hpp"
#include "StridedCopy.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace lumora {

namespace {

// Deeper than this is almost surely a container that holds itself.
constexpr int kMaxDepth = 200;

// tp_name is the C-level name of the type, the text quoted in the messages below.
std::string typeName(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

// The pending Python error carries the location prefix. Throwing error_already_set lets pybind11
// hand that same error back to Python.
[[noreturn]] void fail(PyObject* kind, const Location& where, const std::string& what) {
    PyErr_SetString(kind, (where.describe() + ": " + what).c_str());
    throw py::error_already_set();
}

// This is the TypeError for values with no mapping. The sentence is completed here with "has no
// host counterpart."
[[noreturn]] void noCounterpart(const Location& where, const std::string& what) {
    fail(PyExc_TypeError, where, what + " has no host counterpart.");
}

// Owning reference from a new-reference API result; a null result is the pending Python error.
py::object owned(PyObject* o) {
    if (o == nullptr) throw py::error_already_set();
    // reinterpret_steal takes over the new reference without adding one of its own.
    return py::reinterpret_steal<py::object>(o);
}

// Stores child into element index of a cell; the cell owns it from then on.
void storeCell(qaArray* cell, qaIndex index, qlx::ArrayPtr child) {
    // release comes only after the store, so until then child still belongs to its ArrayPtr.
    qaSetCell(cell, index, child.get());
    (void)child.release();
}

// This is the same hand-off as storeCell, into field number `field` of struct element index.
void storeField(qaArray* s, qaIndex index, int field, qlx::ArrayPtr child) {
    qaSetFieldByNumber(s, index, field, child.get());
    (void)child.release();
}

qlx::ArrayPtr charArray(std::span<const qaSize> dims) { return qlx::ArrayPtr(qlx::createCharArray(dims)); }

qlx::ArrayPtr charRow(const char* text, std::size_t length) {
    // Empty text gives a 0x0 char array rather than 1x0. "abc" gives dims {1, 3}.
    const qaSize dims[] = {length == 0 ? 0u : 1u, length};
    qlx::ArrayPtr a = charArray(dims);
    // Bytes are copied one per column with no re-encoding, so a two-byte UTF-8 character takes two
    // columns.
    if (length != 0) std::memcpy(qaGetData(a.get()), text, length);
    return a;
}

qlx::ArrayPtr fromStr(PyObject* s, const Location& where) {
    Py_ssize_t length = 0;
    // Fast path: this fails only for a str holding lone surrogates, which have no UTF-8 form.
    if (const char* utf8 = PyUnicode_AsUTF8AndSize(s, &length)) return charRow(utf8, static_cast<std::size_t>(length));
    // Text decoded from host bytes that were not UTF-8 carries them as surrogate escapes: give them back.
    PyErr_Clear();
    // surrogateescape turns U+DC80..U+DCFF back into the single bytes they stand for. Any other
    // lone surrogate still fails here.
    PyObject* bytes = PyUnicode_AsEncodedString(s, "utf-8", "surrogateescape");
    if (bytes == nullptr) {
        PyErr_Clear();
        fail(PyExc_TypeError, where, "text with unpaired surrogates cannot be written as UTF-8.");
    }
    // keep holds the bytes object alive until charRow has copied out of its buffer.
    py::object keep = owned(bytes);
    return charRow(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
}

// Host arrays have at least two dimensions. A 0-D array gives 1x1, a 1-D array of 5 gives 1x5, and
// 2-D and up keep NumPy's shape.
std::vector<qaSize> hostDims(PyArrayObject* a) {
    const int nd = PyArray_NDIM(a);
    const npy_intp* shape = PyArray_DIMS(a);
    if (nd == 0) return {1, 1};
    if (nd == 1) return {1, static_cast<qaSize>(shape[0])};
    return std::vector<qaSize>(shape, shape + nd);
}

// Shape and strides of the elements in host order (a 1-D array is one row, a 0-D array one element).
void copyShape(PyArrayObject* a, std::vector<std::ptrdiff_t>& shape, std::vector<std::ptrdiff_t>& strides) {
    const int nd = PyArray_NDIM(a);
    shape.assign(PyArray_DIMS(a), PyArray_DIMS(a) + nd);
    strides.assign(PyArray_STRIDES(a), PyArray_STRIDES(a) + nd);
}

qlx::ArrayPtr numericArray(PyArrayObject* a, qaClassID classId) {
    const std::vector<qaSize> dims = hostDims(a);
    // dims always has two or more entries, from hostDims.
    qlx::ArrayPtr result(qaCreateNumericArray(dims.size(), dims.data(), classId, qaREAL));
    std::vector<std::ptrdiff_t> shape, strides;
    copyShape(a, shape, strides);
    // This hands over NumPy's byte strides and item size as they are, leaving the walk over a
    // possibly non-contiguous source to copyToColumnMajor.
    copyToColumnMajor(PyArray_BYTES(a), shape, strides, static_cast<std::size_t>(PyArray_ITEMSIZE(a)),
                      static_cast<char*>(qaGetData(result.get())));
    return result;
}

qlx::ArrayPtr complexArray(PyArrayObject* a) {
    const std::vector<qaSize> dims = hostDims(a);
    qlx::ArrayPtr result(qaCreateNumericArray(dims.size(), dims.data(), qaDOUBLE_CLASS, qaCOMPLEX));
    std::vector<std::ptrdiff_t> shape, strides;
    copyShape(a, shape, strides);
    // Interleaved (re, im) pairs in NumPy; two separate planes in the host.
    copyToColumnMajor(PyArray_BYTES(a), shape, strides, sizeof(double), reinterpret_cast<char*>(qaGetPr(result.get())));
    // Starting one double in selects the imaginary half of each 16-byte element, while the strides
    // still step whole elements.
    copyToColumnMajor(PyArray_BYTES(a) + sizeof(double), shape, strides, sizeof(double),
                      reinterpret_cast<char*>(qaGetPi(result.get())));
    return result;
}

// A copy of a with the given element type, in column-major order.
py::object castTo(PyArrayObject* a, int typeNumber) {
    // PyArray_CastToType takes over the descriptor reference from PyArray_DescrFromType. The final
    // 1 asks for Fortran order.
    return owned(PyArray_CastToType(a, PyArray_DescrFromType(typeNumber), 1));
}

py::object columnMajor(PyArrayObject* a) {
    // A null dtype keeps the element type. An array that is already F-contiguous and aligned comes
    // back as a new reference to itself, not a copy.
    return owned(PyArray_FromArray(a, nullptr, NPY_ARRAY_F_CONTIGUOUS | NPY_ARRAY_ALIGNED));
}

// Length of a fixed-width UCS4 string without its NUL padding.
std::size_t ucs4Length(const Py_UCS4* text, std::size_t width) {
    while (width > 0 && text[width - 1] == 0) --width;
    // Only trailing NULs are dropped, so "ab\0\0\0" with width 5 gives 2. An all-NUL element gives
    // 0.
    return width;
}

qaChar oneByteCharacter(Py_UCS4 c, const Location& where, std::size_t oneBasedElement) {
    // Host chars are one byte, so only code points up to U+00FF fit. U+00E9 becomes byte 0xE9,
    // while U+0100 fails naming its 1-based element.
    if (c > 0xFF)
        fail(PyExc_TypeError, where.element(oneBasedElement),
             "a character of a char matrix must fit in one byte (U+0000..U+00FF); pass text beyond that as str.");
    return static_cast<qaChar>(static_cast<unsigned char>(c));
}

// NumPy string arrays: 0-D is one text; 1-D holds the rows of a char matrix (all of one length);
// 2-D and more hold one character per element.
qlx::ArrayPtr unicodeArray(PyArrayObject* original, const Location& where) {
    // The copy comes first so that the flat walks below visit elements in host order.
    py::object keep = columnMajor(original);
    auto* a = reinterpret_cast<PyArrayObject*>(keep.ptr());
    // NumPy 'U' items hold 4-byte code points, so dtype '<U3' has item size 12 and width 3.
    const std::size_t width = static_cast<std::size_t>(PyArray_ITEMSIZE(a)) / sizeof(Py_UCS4);
    const auto* data = reinterpret_cast<const Py_UCS4*>(PyArray_DATA(a));
    const int nd = PyArray_NDIM(a);
    if (nd == 0) {
        // A 0-D array is rebuilt as a str so it takes fromStr's UTF-8 route, not the one-byte rule
        // of the other shapes.
        py::object text = owned(PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, data, static_cast<Py_ssize_t>(ucs4Length(data, width))));
        return fromStr(text.ptr(), where);
    }
    const std::size_t count = static_cast<std::size_t>(PyArray_SIZE(a));
    if (nd == 1) {
        const std::size_t rows = count;
        // Element 0's trimmed length is the one every other row must match.
        const std::size_t length = rows == 0 ? 0 : ucs4Length(data, width);
        for (std::size_t i = 1; i < rows; ++i) {
            const std::size_t other = ucs4Length(data + i * width, width);
            if (other != length)
                fail(PyExc_TypeError, where,
                     "the strings of a NumPy string array must all have the same length (element 1 has " +
                         std::to_string(length) + " characters, element " + std::to_string(i + 1) + " has " +
                         std::to_string(other) + "); pass texts of different lengths as a list.");
        }
        // Row i is element i, so ['ab', 'cd'] gives a 2x2 char matrix. An empty array gives 0x0.
        const qaSize dims[] = {rows, rows == 0 ? 0u : length};
        qlx::ArrayPtr result = charArray(dims);
        auto* chars = static_cast<qaChar*>(qaGetData(result.get()));
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t j = 0; j < length; ++j)
                chars[i + j * rows] = oneByteCharacter(data[i * width + j], where, i + 1);
        return result;
    }
    const std::vector<qaSize> dims = hostDims(a);
    qlx::ArrayPtr result = charArray(dims);
    auto* chars = static_cast<qaChar*>(qaGetData(result.get()));
    for (std::size_t k = 0; k < count; ++k) {
        const Py_UCS4* element = data + k * width;
        if (ucs4Length(element, width) > 1)
            fail(PyExc_TypeError, where.element(k + 1),
                 "a NumPy string array of two or more dimensions must hold single characters.");
        // An empty element, or a dtype of width 0, becomes a NUL character.
        chars[k] = width == 0 ? 0 : oneByteCharacter(element[0], where, k + 1);
    }
    return result;
}

// Object arrays carry texts only: they become cell arrays of strings of the same shape.
qlx::ArrayPtr objectArray(PyArrayObject* original, const Location& where) {
    py::object keep = columnMajor(original);
    auto* a = reinterpret_cast<PyArrayObject*>(keep.ptr());
    const std::vector<qaSize> dims = hostDims(a);
    qlx::ArrayPtr cell(qlx::createCellArray(dims));
    const std::size_t count = static_cast<std::size_t>(PyArray_SIZE(a));
    auto* const* items = reinterpret_cast<PyObject* const*>(PyArray_DATA(a));
    for (std::size_t k = 0; k < count; ++k) {
        // A null slot counts as None, so it fails the str check below.
        PyObject* item = items[k] != nullptr ? items[k] : Py_None;
        const Location at = where.element(k + 1);
        if (!PyUnicode_Check(item))
            noCounterpart(at, "a NumPy object array can hold only str; a '" + typeName(item) + "' element");
        storeCell(cell.get(), k, fromStr(item, at));
    }
    return cell;
}

}  // namespace

namespace {

// This is declared ahead because structuredArray and the containers below call back into it.
qlx::ArrayPtr convertValue(py::handle value, const Location& where, int depth);

// Structured arrays: one struct element per array element, one field per dtype field.
qlx::ArrayPtr structuredArray(PyArrayObject* original, const Location& where, int depth) {
    py::object keep = columnMajor(original);
    auto* a = reinterpret_cast<PyArrayObject*>(keep.ptr());
    PyArray_Descr* descr = PyArray_DESCR(a);
    // The field names come in dtype order, and each one becomes the struct field with the same
    // number.
    py::tuple names = py::reinterpret_borrow<py::tuple>(descr->names);
    std::vector<std::string> fieldNames;
    std::vector<py::object> fieldViews;
    for (py::handle name : names) {
        fieldNames.push_back(name.cast<std::string>());
        // Indexing by a field name gives a view with that field's dtype over the parent's buffer.
        fieldViews.push_back(owned(PyObject_GetItem(keep.ptr(), name.ptr())));
    }
    const std::vector<qaSize> dims = hostDims(a);
    qlx::ArrayPtr s(qlx::createStructArray(dims, fieldNames));
    const std::size_t count = static_cast<std::size_t>(PyArray_SIZE(a));
    const npy_intp itemSize = PyArray_ITEMSIZE(a);
    for (std::size_t k = 0; k < count; ++k) {
        for (std::size_t f = 0; f < fieldViews.size(); ++f) {
            auto* view = reinterpret_cast<PyArrayObject*>(fieldViews[f].ptr());
            // The field views share the parent's column-major layout: element k sits k items in.
            py::object item = owned(PyArray_GETITEM(view, PyArray_BYTES(view) + static_cast<npy_intp>(k) * itemSize));
            // GETITEM yields an ordinary Python object, such as a float or a subarray. It is
            // converted like any value one level deeper, with a location such as element k + 1,
            // field name.
            storeField(s.get(), k, static_cast<int>(f),
                       convertValue(item, where.element(k + 1).field(fieldNames[f]), depth + 1));
        }
    }
    return s;
}

qlx::ArrayPtr numpyArray(PyArrayObject* a, const Location& where, int depth) {
    // Non-native byte order is cast to a native copy and dispatched again. The copy is native, so
    // this recursion happens once, and `native` keeps the copy alive meanwhile.
    if (PyArray_ISBYTESWAPPED(a)) {
        py::object native = owned(PyArray_CastToType(a, PyArray_DescrNewByteorder(PyArray_DESCR(a), NPY_NATIVE), 1));
        return numpyArray(reinterpret_cast<PyArrayObject*>(native.ptr()), where, depth);
    }
    PyArray_Descr* descr = PyArray_DESCR(a);
    const int size = static_cast<int>(PyArray_ITEMSIZE(a));
    // kind: 'b' bool, 'i' signed, 'u' unsigned, 'f' float, 'c' complex, 'U' unicode, 'O' object,
    // 'V' void. An unmatched size, such as 'f' with item size 16, breaks out to the error below.
    switch (descr->kind) {
    case 'b':
        return numericArray(a, qaLOGICAL_CLASS);
    case 'i':
        switch (size) {
        case 1: return numericArray(a, qaINT8_CLASS);
        case 2: return numericArray(a, qaINT16_CLASS);
        case 4: return numericArray(a, qaINT32_CLASS);
        case 8: return numericArray(a, qaINT64_CLASS);
        }
        break;
    case 'u':
        switch (size) {
        case 1: return numericArray(a, qaUINT8_CLASS);
        case 2: return numericArray(a, qaUINT16_CLASS);
        case 4: return numericArray(a, qaUINT32_CLASS);
        case 8: return numericArray(a, qaUINT64_CLASS);
        }
        break;
    case 'f':
        if (size == 4) return numericArray(a, qaSINGLE_CLASS);
        if (size == 8) return numericArray(a, qaDOUBLE_CLASS);
        if (size == 2) {  // half precision widens to single without loss
            py::object wide = castTo(a, NPY_FLOAT);
            return numericArray(reinterpret_cast<PyArrayObject*>(wide.ptr()), qaSINGLE_CLASS);
        }
        break;
    case 'c':
        if (size == 16) return complexArray(a);
        if (size == 8) {  // complex single widens to complex double without loss
            py::object wide = castTo(a, NPY_CDOUBLE);
            return complexArray(reinterpret_cast<PyArrayObject*>(wide.ptr()));
        }
        break;
    case 'U':
        return unicodeArray(a, where);
    case 'O':
        return objectArray(a, where);
    case 'V':
        // A void dtype without fields falls through to the error.
        if (PyDataType_HASFIELDS(descr)) return structuredArray(a, where, depth);
        break;
    }
    py::object dtypeText = owned(PyObject_Str(reinterpret_cast<PyObject*>(descr)));
    // noCounterpart never returns, so the function needs no final return.
    noCounterpart(where, "a NumPy array of dtype '" + dtypeText.cast<std::string>() + "'");
}

qlx::ArrayPtr cellFromSequence(py::handle sequence, const Location& where, int depth) {
    PyObject* seq = sequence.ptr();
    // seq comes from PySequence_Fast, so it is a list or tuple and the Fast macros apply.
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq);
    qlx::ArrayPtr cell(qaCreateCellMatrix(1, static_cast<qaSize>(n)));
    for (Py_ssize_t i = 0; i < n; ++i) {
        // Re-read each round: converting an element may run Python code that changes a list.
        if (i >= PySequence_Fast_GET_SIZE(seq)) fail(PyExc_RuntimeError, where, "the list changed size while being converted.");
        // A borrowed-then-owned item stays alive even if a list drops it during the conversion of
        // an earlier element.
        py::object item = py::reinterpret_borrow<py::object>(PySequence_Fast_GET_ITEM(seq, i));
        storeCell(cell.get(), static_cast<qaIndex>(i), convertValue(item, where.element(static_cast<std::size_t>(i) + 1), depth + 1));
    }
    return cell;
}

qlx::ArrayPtr structFromDict(py::handle value, const Location& where, int depth) {
    // A snapshot of the items keeps names and values alive and in step while values are converted.
    py::list items = py::reinterpret_steal<py::list>(PyDict_Items(value.ptr()));
    if (!items) throw py::error_already_set();
    std::vector<std::string> names;
    names.reserve(items.size());
    for (py::handle item : items) {
        PyObject* key = PyTuple_GET_ITEM(item.ptr(), 0);
        // All keys are checked before any value is converted, so a bad key fails without running
        // any conversion.
        if (!PyUnicode_Check(key)) noCounterpart(where, "a dict key of type '" + typeName(key) + "' (struct field names are str)");
        Py_ssize_t length = 0;
        const char* utf8 = PyUnicode_AsUTF8AndSize(key, &length);
        if (utf8 == nullptr) {
            PyErr_Clear();
            fail(PyExc_TypeError, where, "a struct field name must be valid text.");
        }
        if (length == 0) fail(PyExc_TypeError, where, "a struct field name cannot be empty.");
        // strlen stops at the first NUL, so "a\0b" gives 1 against a length of 3.
        if (std::strlen(utf8) != static_cast<std::size_t>(length))
            fail(PyExc_TypeError, where, "a struct field name cannot contain NUL characters.");
        names.emplace_back(utf8, static_cast<std::size_t>(length));
    }
    const qaSize dims[] = {1, 1};
    qlx::ArrayPtr s(qlx::createStructArray(dims, names));
    int field = 0;
    // The second pass walks the same snapshot, so field number `field` lines up with names[field].
    for (py::handle item : items) {
        py::handle fieldValue = PyTuple_GET_ITEM(item.ptr(), 1);
        storeField(s.get(), 0, field, convertValue(fieldValue, where.field(names[static_cast<std::size_t>(field)]), depth + 1));
        ++field;
    }
    return s;
}

// The parts come from lumora.conversions.csc_parts: float64 data, int64 indices and column
// starts, all contiguous. They may come from user-made objects: every bound is checked.
qlx::ArrayPtr sparseFromParts(py::handle parts, const Location& where) {
    py::tuple t = py::reinterpret_borrow<py::tuple>(parts);
    py::object dataObject = t[0], indicesObject = t[1], indptrObject = t[2];
    const auto m = t[3].cast<long long>();
    const auto n = t[4].cast<long long>();
    if (m < 0 || n < 0) fail(PyExc_ValueError, where, "a sparse matrix cannot have a negative dimension.");
    auto* data = reinterpret_cast<PyArrayObject*>(dataObject.ptr());
    auto* indices = reinterpret_cast<PyArrayObject*>(indicesObject.ptr());
    auto* indptr = reinterpret_cast<PyArrayObject*>(indptrObject.ptr());
    // Each part is checked to be an array before any NumPy macro reads it as one.
    for (PyArrayObject* part : {data, indices, indptr})
        if (!PyArray_Check(reinterpret_cast<PyObject*>(part)) || PyArray_NDIM(part) != 1 || !PyArray_IS_C_CONTIGUOUS(part))
            fail(PyExc_ValueError, where, "the parts of a sparse matrix must be contiguous 1-D arrays.");
    if (PyArray_TYPE(data) != NPY_DOUBLE)
        noCounterpart(where, "a sparse matrix that is not real double (the host keeps real sparse doubles)");
    if (PyArray_TYPE(indices) != NPY_INT64 || PyArray_TYPE(indptr) != NPY_INT64)
        fail(PyExc_ValueError, where, "the indices of a sparse matrix must be 64-bit integers.");
    const auto nnz = static_cast<std::size_t>(PyArray_SIZE(data));
    const auto* rowIndex = static_cast<const std::int64_t*>(PyArray_DATA(indices));
    const auto* columnStart = static_cast<const std::int64_t*>(PyArray_DATA(indptr));
    // A 2x3 matrix with 4 values needs 4 row indices and 4 column starts.
    if (static_cast<std::size_t>(PyArray_SIZE(indices)) != nnz || PyArray_SIZE(indptr) != n + 1)
        fail(PyExc_ValueError, where, "a sparse matrix needs as many row indices as values and columns + 1 column starts.");
    // The starts must begin at 0 and end at the number of values, for example [0, 2, 2, 4] for 4
    // values.
    if (columnStart[0] != 0 || static_cast<std::size_t>(columnStart[n]) != nnz)
        fail(PyExc_ValueError, where, "the column starts of a sparse matrix must run from 0 to the number of values.");
    for (long long j = 0; j < n; ++j) {
        // Checking order before the inner loop keeps every k inside 0..nnz-1 when rowIndex is
        // read.
        if (columnStart[j + 1] < columnStart[j])
            fail(PyExc_ValueError, where, "the column starts of a sparse matrix must not decrease.");
        for (std::int64_t k = columnStart[j]; k < columnStart[j + 1]; ++k) {
            if (rowIndex[k] < 0 || rowIndex[k] >= m)
                fail(PyExc_ValueError, where, "a row index of a sparse matrix is out of range.");
            // Strictly rising rows within a column also reject repeats: rows 1, 1 fail.
            if (k > columnStart[j] && rowIndex[k] <= rowIndex[k - 1])
                fail(PyExc_ValueError, where, "the row indices of a sparse matrix column must increase.");
        }
    }
    qlx::ArrayPtr result(qlx::createSparse(static_cast<qaSize>(m), static_cast<qaSize>(n), nnz));
    // The values are copied only when there are any, so an empty data array is never read.
    if (nnz != 0) std::memcpy(qaGetPr(result.get()), PyArray_DATA(data), nnz * sizeof(double));
    qaIndex* ir = qaGetIr(result.get());
    qaIndex* jc = qaGetJc(result.get());
    for (std::size_t k = 0; k < nnz; ++k) ir[k] = static_cast<qaIndex>(rowIndex[k]);
    // jc takes all n + 1 column starts, the last being nnz.
    for (long long j = 0; j <= n; ++j) jc[j] = static_cast<qaIndex>(columnStart[j]);
    return result;
}

qlx::ArrayPtr convertValue(py::handle value, const Location& where, int depth) {
    PyObject* v = value.ptr();
    // The depth check comes first, so any value beyond 200 levels fails, not just containers.
    if (depth > kMaxDepth)
        noCounterpart(where, "a value nested more than " + std::to_string(kMaxDepth) + " levels deep (a container holding itself?)");
    // None becomes an empty 0x0 double.
    if (v == Py_None) return qlx::ArrayPtr(qaCreateDoubleMatrix(0, 0, qaREAL));
    // bool is tested before int because bool is an int subclass. Otherwise True would become the
    // double 1.
    if (PyBool_Check(v)) return qlx::ArrayPtr(qaCreateLogicalScalar(v == Py_True));
    if (PyFloat_Check(v)) return qlx::ArrayPtr(qaCreateDoubleScalar(PyFloat_AS_DOUBLE(v)));
    if (PyLong_Check(v)) {
        // Large ints round to the nearest double, so 2**53 + 1 gives 2**53. Only values beyond
        // double range, such as 10**400, raise OverflowError.
        const double d = PyLong_AsDouble(v);
        if (d == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            fail(PyExc_OverflowError, where, "the int is too large for a double.");
        }
        return qlx::ArrayPtr(qaCreateDoubleScalar(d));
    }
    if (PyUnicode_Check(v)) return fromStr(v, where);
    // PyArray_Check also accepts ndarray subclasses.
    if (PyArray_Check(v)) return numpyArray(reinterpret_cast<PyArrayObject*>(v), where, depth);
    if (PyList_Check(v) || PyTuple_Check(v)) {
        // For a list or tuple, PySequence_Fast returns the same object with a new reference.
        py::object seq = owned(PySequence_Fast(v, "a list or tuple"));
        return cellFromSequence(seq, where, depth);
    }
    if (PyDict_Check(v)) return structFromDict(value, where, depth);
    if (PyComplex_Check(v)) {
        qlx::ArrayPtr a(qaCreateDoubleMatrix(1, 1, qaCOMPLEX));
        *qaGetPr(a.get()) = PyComplex_RealAsDouble(v);
        *qaGetPi(a.get()) = PyComplex_ImagAsDouble(v);
        return a;
    }
    // bytes are copied byte for byte without decoding, unlike str.
    if (PyBytes_Check(v)) return charRow(PyBytes_AS_STRING(v), static_cast<std::size_t>(PyBytes_GET_SIZE(v)));
    // A NumPy scalar such as np.int16(3) becomes a 0-D array, and then a 1x1 int16.
    if (PyArray_IsScalar(v, Generic)) {
        py::object zeroDim = owned(PyArray_FromScalar(v, nullptr));
        return numpyArray(reinterpret_cast<PyArrayObject*>(zeroDim.ptr()), where, depth);
    }
    // This is tried only after every built-in type. A None result means the value is not sparse.
    py::object parts = PythonBridge::instance().sparseParts(value);
    if (!parts.is_none()) return sparseFromParts(parts, where);
    // The name is interned once and reused on every call.
    static PyObject* const hook = PyUnicode_InternFromString("__lumora_value__");
    if (PyObject_HasAttr(v, hook)) {
        py::object inner = owned(PyObject_CallMethodNoArgs(v, hook));
        // Going one level deeper means a hook that returns its own object stops at kMaxDepth
        // instead of looping forever.
        return convertValue(inner, where, depth + 1);
    }
    noCounterpart(where, "a value of type '" + typeName(value) + "'");
}

}  // namespace

qlx::ArrayPtr ToHost::convert(py::handle value, const Location& where) {
    try {
        // Any qlx::HostError raised by a nested creation ends up here. A Python error already set
        // passes through unchanged.
        return convertValue(value, where, 0);
    } catch (const qlx::HostError& e) {
        // The runtime refused to make the array (too large, a bad field name): say where.
        fail(PyExc_ValueError, where, e.message());
    }
}

}  // namespace lumora
