/*
 * Converts host arrays into Python values. convert picks a helper by sparse flag and class ID; the
 * cell and struct helpers call convert on every element, so nested data converts recursively.
 * Dense results are built as Fortran-ordered NumPy arrays with the host's dimensions, so the
 * host's column-major element order copies across unchanged, while 1x1 matrices become Python
 * scalars or dicts. Every inconsistency found sets a Python ValueError and throws
 * error_already_set, so failures reach Python as ordinary exceptions.
 */
#include "FromHost.hpp"

#include "NumpyApi.hpp"
#include "PythonBridge.hpp"
#include "qlxhost.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

namespace lumora {

namespace {

// Takes ownership of a new reference from a CPython or NumPy call; a null result means that call
// already set a Python error, which is thrown.
py::object owned(PyObject* o) {
    if (o == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(o);
}

[[noreturn]] void inconsistent(const std::string& what) {
    PyErr_SetString(PyExc_ValueError, ("A module returned an inconsistent array: " + what).c_str());
    throw py::error_already_set();
}

// matrix() is true only for two dimensions, so the scalar, dict and string shortcuts never apply
// to a 1x1x1 array.
struct Shape {
    std::vector<npy_intp> dims;
    std::size_t count = 1;
    bool matrix() const { return dims.size() == 2; }
};

Shape shapeOf(const qaArray* a) {
    Shape s;
    const qaSize nd = qaGetNumberOfDimensions(a);
    const qaSize* d = qaGetDimensions(a);
    s.dims.assign(d, d + nd);
    s.count = qaGetNumberOfElements(a);
    return s;
}

// Gives -1 for classes with no NumPy type; convert uses this to reject unknown classes before
// numeric runs.
int numpyType(qaClassID classId) {
    switch (classId) {
    case qaLOGICAL_CLASS: return NPY_BOOL;
    case qaDOUBLE_CLASS: return NPY_DOUBLE;
    case qaSINGLE_CLASS: return NPY_FLOAT;
    case qaINT8_CLASS: return NPY_INT8;
    case qaUINT8_CLASS: return NPY_UINT8;
    case qaINT16_CLASS: return NPY_INT16;
    case qaUINT16_CLASS: return NPY_UINT16;
    case qaINT32_CLASS: return NPY_INT32;
    case qaUINT32_CLASS: return NPY_UINT32;
    case qaINT64_CLASS: return NPY_INT64;
    case qaUINT64_CLASS: return NPY_UINT64;
    default: return -1;
    }
}

// Element k of a real numeric array as a double (for complex arrays of any class).
double elementAsDouble(const void* data, qaClassID classId, std::size_t k) {
    switch (classId) {
    case qaDOUBLE_CLASS: return static_cast<const double*>(data)[k];
    case qaSINGLE_CLASS: return static_cast<const float*>(data)[k];
    case qaINT8_CLASS: return static_cast<const std::int8_t*>(data)[k];
    case qaUINT8_CLASS: return static_cast<const std::uint8_t*>(data)[k];
    case qaINT16_CLASS: return static_cast<const std::int16_t*>(data)[k];
    case qaUINT16_CLASS: return static_cast<const std::uint16_t*>(data)[k];
    case qaINT32_CLASS: return static_cast<const std::int32_t*>(data)[k];
    case qaUINT32_CLASS: return static_cast<const std::uint32_t*>(data)[k];
    case qaINT64_CLASS: return static_cast<double>(static_cast<const std::int64_t*>(data)[k]);
    case qaUINT64_CLASS: return static_cast<double>(static_cast<const std::uint64_t*>(data)[k]);
    default: return 0.0;
    }
}

// F-contiguous layout matches the host's column-major order, so for a 2x3 array element k of the
// host data is element k of the buffer and a flat copy fills it correctly.
py::object newArray(const Shape& shape, int typeNumber) {
    return owned(PyArray_New(&PyArray_Type, static_cast<int>(shape.dims.size()), const_cast<npy_intp*>(shape.dims.data()),
                             typeNumber, nullptr, nullptr, 0, NPY_ARRAY_F_CONTIGUOUS, nullptr));
}

// Integers go through py::int_, which has arbitrary precision, so large uint64 values keep their
// exact value.
py::object realScalar(const void* data, qaClassID classId) {
    switch (classId) {
    case qaLOGICAL_CLASS: return py::bool_(*static_cast<const qaLogical*>(data));
    case qaDOUBLE_CLASS: return py::float_(*static_cast<const double*>(data));
    case qaSINGLE_CLASS: return py::float_(*static_cast<const float*>(data));
    case qaINT8_CLASS: return py::int_(*static_cast<const std::int8_t*>(data));
    case qaUINT8_CLASS: return py::int_(*static_cast<const std::uint8_t*>(data));
    case qaINT16_CLASS: return py::int_(*static_cast<const std::int16_t*>(data));
    case qaUINT16_CLASS: return py::int_(*static_cast<const std::uint16_t*>(data));
    case qaINT32_CLASS: return py::int_(*static_cast<const std::int32_t*>(data));
    case qaUINT32_CLASS: return py::int_(*static_cast<const std::uint32_t*>(data));
    case qaINT64_CLASS: return py::int_(*static_cast<const std::int64_t*>(data));
    case qaUINT64_CLASS: return py::int_(*static_cast<const std::uint64_t*>(data));
    default: inconsistent("unknown numeric class.");
    }
}

py::object numeric(const qaArray* a, qaClassID classId) {
    const Shape shape = shapeOf(a);
    const void* real = qaGetData(a);
    const bool complex = qaIsComplex(a);
    const void* imag = complex ? static_cast<const void*>(qaGetPi(a)) : nullptr;
    if (complex && classId != qaDOUBLE_CLASS && imag == nullptr) {
        // The plug-in API reaches the imaginary plane of double arrays only; other classes keep theirs
        // behind qaGetData's neighbour, which the host does not expose: treat them as unreadable.
        inconsistent("a complex array whose imaginary part cannot be read.");
    }
    if (shape.matrix() && shape.count == 1) {
        if (!complex) return realScalar(real, classId);
        return owned(PyComplex_FromDoubles(elementAsDouble(real, classId, 0), elementAsDouble(imag, classId, 0)));
    }
    if (!complex) {
        py::object result = newArray(shape, numpyType(classId));
        auto* out = reinterpret_cast<PyArrayObject*>(result.ptr());
        // The byte count is elements times the host class's element size; empty arrays copy
        // nothing.
        if (shape.count != 0) std::memcpy(PyArray_DATA(out), real, shape.count * qlx::elementSize(classId));
        return result;
    }
    // complex64 stores real and imaginary floats interleaved, so element k occupies out[2k] and
    // out[2k+1].
    if (classId == qaSINGLE_CLASS) {
        py::object result = newArray(shape, NPY_CFLOAT);
        auto* out = static_cast<float*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(result.ptr())));
        const auto* re = static_cast<const float*>(real);
        const auto* im = static_cast<const float*>(imag);
        for (std::size_t k = 0; k < shape.count; ++k) {
            out[2 * k] = re[k];
            out[2 * k + 1] = im[k];
        }
        return result;
    }
    py::object result = newArray(shape, NPY_CDOUBLE);
    auto* out = static_cast<double*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(result.ptr())));
    for (std::size_t k = 0; k < shape.count; ++k) {
        out[2 * k] = elementAsDouble(real, classId, k);
        out[2 * k + 1] = elementAsDouble(imag, classId, k);
    }
    return result;
}

py::object chars(const qaArray* a) {
    const Shape shape = shapeOf(a);
    const auto* bytes = static_cast<const char*>(qaGetData(a));
    // A 1xn or 0x0 char array becomes str; count is the byte count, and surrogateescape keeps
    // invalid UTF-8 bytes as lone surrogates instead of raising.
    if (shape.matrix() && (shape.dims[0] == 1 || (shape.dims[0] == 0 && shape.dims[1] == 0)))
        return owned(PyUnicode_DecodeUTF8(bytes, static_cast<Py_ssize_t>(shape.count), "surrogateescape"));
    // A char matrix keeps its shape: one byte per element, read as the character of that code.
    py::object result = owned(PyArray_New(&PyArray_Type, static_cast<int>(shape.dims.size()),
                                          const_cast<npy_intp*>(shape.dims.data()), NPY_UNICODE, nullptr, nullptr,
                                          sizeof(Py_UCS4), NPY_ARRAY_F_CONTIGUOUS, nullptr));
    auto* out = static_cast<Py_UCS4*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(result.ptr())));
    // Each byte becomes the code point of its value, 0 to 255, so a multibyte UTF-8 sequence turns
    // into several separate characters.
    for (std::size_t k = 0; k < shape.count; ++k) out[k] = static_cast<unsigned char>(bytes[k]);
    return result;
}

// Fills an object array (or the object fields of a structured array) slot by slot; a slot may
// already hold a reference (NumPy may pre-fill with None), which is released.
void putObject(PyObject** slot, py::object value) {
    // The slot takes over the new reference; Py_XDECREF also covers a slot that held null.
    PyObject* old = *slot;
    *slot = value.release().ptr();
    Py_XDECREF(old);
}

py::object cell(const qaArray* a) {
    const Shape shape = shapeOf(a);
    if (shape.matrix()) {
        const auto m = static_cast<std::size_t>(shape.dims[0]);
        const auto n = static_cast<std::size_t>(shape.dims[1]);
        // Vectors and empty 2-D cells become one flat list in the host's linear order.
        if (shape.count == 0 || m == 1 || n == 1) {
            py::list items(shape.count);
            for (std::size_t k = 0; k < shape.count; ++k) items[k] = FromHost::convert(qaGetCell(a, k));
            return items;
        }
        py::list rows(m);
        for (std::size_t i = 0; i < m; ++i) {
            py::list row(n);
            // Column-major indexing: in a 2x3 cell, element (1,2) is at 1 + 2*2 = 5, and it lands
            // in rows[1][2].
            for (std::size_t j = 0; j < n; ++j) row[j] = FromHost::convert(qaGetCell(a, i + j * m));
            rows[i] = std::move(row);
        }
        return rows;
    }
    // Cells with more than two dimensions fill an F-ordered object array in linear order, which
    // matches the host's order.
    py::object result = newArray(shape, NPY_OBJECT);
    auto** slots = static_cast<PyObject**>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(result.ptr())));
    for (std::size_t k = 0; k < shape.count; ++k) putObject(slots + k, FromHost::convert(qaGetCell(a, k)));
    return result;
}

py::object structure(const qaArray* a) {
    const Shape shape = shapeOf(a);
    const int fields = qlx::numberOfFields(a);
    py::list names(static_cast<std::size_t>(fields));
    // Names are decoded once and serve both as dict keys and as dtype field names.
    for (int f = 0; f < fields; ++f) names[static_cast<std::size_t>(f)] = decodeHostText(qlx::fieldName(a, f));
    // A 1x1 struct becomes a dict whose keys follow field number order.
    if (shape.matrix() && shape.count == 1) {
        py::dict d;
        for (int f = 0; f < fields; ++f)
            d[names[static_cast<std::size_t>(f)]] = FromHost::convert(qlx::getFieldByNumber(a, 0, f));
        return d;
    }
    py::object dtype = PythonBridge::instance().structDtype(names);
    PyArray_Descr* descr = nullptr;
    if (PyArray_DescrConverter(dtype.ptr(), &descr) == 0) throw py::error_already_set();
    // PyArray_NewFromDescr takes over the descriptor reference.
    py::object result = owned(PyArray_NewFromDescr(&PyArray_Type, descr, static_cast<int>(shape.dims.size()),
                                                   const_cast<npy_intp*>(shape.dims.data()), nullptr, nullptr,
                                                   NPY_ARRAY_F_CONTIGUOUS, nullptr));
    auto* base = static_cast<char*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(result.ptr())));
    // Each record holds one object pointer per field, in field order; with 3 fields and 8-byte
    // pointers, field f of element k is at base + 24k + 8f.
    const std::size_t itemSize = static_cast<std::size_t>(fields) * sizeof(PyObject*);
    for (std::size_t k = 0; k < shape.count; ++k)
        for (int f = 0; f < fields; ++f)
            putObject(reinterpret_cast<PyObject**>(base + k * itemSize) + f, FromHost::convert(qlx::getFieldByNumber(a, k, f)));
    return result;
}

py::object sparse(const qaArray* a) {
    const Shape shape = shapeOf(a);
    // Compressed sparse column layout: jc holds n+1 column starts, ir the row of each stored
    // value, pr and pi the real and imaginary values.
    const auto m = static_cast<std::size_t>(shape.dims[0]);
    const auto n = static_cast<std::size_t>(shape.dims[1]);
    const qaIndex* jc = qaGetJc(a);
    const qaIndex* ir = qaGetIr(a);
    const double* pr = qaGetPr(a);
    const double* pi = qaGetPi(a);
    const std::size_t nzmax = qaGetNzmax(a);
    if (jc == nullptr || ir == nullptr || pr == nullptr) inconsistent("a sparse array without its index arrays.");
    // Every index is checked before anything is read, so values are only read within nzmax and
    // rows only within m.
    if (jc[0] != 0 || jc[n] > nzmax) inconsistent("sparse column starts beyond the stored values.");
    for (std::size_t j = 0; j < n; ++j) {
        if (jc[j + 1] < jc[j]) inconsistent("decreasing sparse column starts.");
        for (qaIndex k = jc[j]; k < jc[j + 1]; ++k)
            if (ir[k] >= m) inconsistent("a sparse row index out of range.");
    }
    // For a 3x2 array holding (0,0), (2,0) and (1,1): jc is {0,2,3}, ir is {0,2,1} and nnz is 3.
    const std::size_t nnz = jc[n];
    npy_intp count = static_cast<npy_intp>(nnz);
    npy_intp starts = static_cast<npy_intp>(n + 1);
    // The result is complex128 with interleaved parts when an imaginary plane is present, float64
    // otherwise.
    py::object data = owned(PyArray_SimpleNew(1, &count, pi != nullptr ? NPY_CDOUBLE : NPY_DOUBLE));
    py::object indices = owned(PyArray_SimpleNew(1, &count, NPY_INT64));
    py::object indptr = owned(PyArray_SimpleNew(1, &starts, NPY_INT64));
    void* dataOut = PyArray_DATA(reinterpret_cast<PyArrayObject*>(data.ptr()));
    if (pi != nullptr) {
        auto* out = static_cast<double*>(dataOut);
        for (std::size_t k = 0; k < nnz; ++k) {
            out[2 * k] = pr[k];
            out[2 * k + 1] = pi[k];
        }
    } else if (nnz != 0) {
        std::memcpy(dataOut, pr, nnz * sizeof(double));
    }
    auto* rowOut = static_cast<std::int64_t*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(indices.ptr())));
    auto* startOut = static_cast<std::int64_t*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(indptr.ptr())));
    for (std::size_t k = 0; k < nnz; ++k) rowOut[k] = static_cast<std::int64_t>(ir[k]);
    for (std::size_t j = 0; j <= n; ++j) startOut[j] = static_cast<std::int64_t>(jc[j]);
    // makeSparse builds the Python sparse matrix from the data, row-index and column-start arrays
    // and the m x n shape.
    return PythonBridge::instance().makeSparse(data, indices, indptr, m, n);
}

}  // namespace

py::object FromHost::convert(const qaArray* a) {
    // A null array, such as an empty cell element, becomes a 0x0 double array with no elements.
    if (a == nullptr) return newArray(Shape{{0, 0}, 0}, NPY_DOUBLE);
    // The sparse test comes before the class switch, so a sparse array of any class takes the
    // column-compressed path.
    if (qaIsSparse(a)) return sparse(a);
    const qaClassID classId = qaGetClassID(a);
    switch (classId) {
    case qaCELL_CLASS: return cell(a);
    case qaSTRUCT_CLASS: return structure(a);
    case qaCHAR_CLASS: return chars(a);
    default:
        if (numpyType(classId) < 0) inconsistent("an array of unknown class.");
        return numeric(a, classId);
    }
}

}  // namespace lumora
