// Array creation: the qaCreate... functions and the host-side creators. New arrays belong to the
// current call frame (untracked outside module calls).
#include "ArrayFactory.hpp"
#include "ClassCheck.hpp"
#include "Runtime.hpp"
#include "qlx.h"
#include "qlxhost.hpp"

#include <cstring>

using namespace qlx::detail;

namespace {

// Passes ownership of a newly built array to the runtime and returns the pointer the runtime
// keeps; every creator below ends here.
qaArray* adopt(std::unique_ptr<qaArray> a) {
    return Runtime::instance().adopt(std::move(a));
}

}  // namespace

extern "C" {

// qaCreateDoubleMatrix(1, 1, qaREAL) gives a zero-filled 1 x 1 double, so writing its single
// element through real is enough.
QLX_API qaArray* qaCreateDoubleScalar(double value) {
    qaArray* a = qaCreateDoubleMatrix(1, 1, qaREAL);
    *static_cast<double*>(a->real.data()) = value;
    return a;
}

QLX_API qaArray* qaCreateDoubleMatrix(qaSize m, qaSize n, qaComplexity complexity) {
    const qaSize dims[] = {m, n};
    // isComplex treats any value other than qaREAL as complex.
    return adopt(makeFullArray(dims, qaDOUBLE_CLASS, isComplex(complexity)));
}

QLX_API qaArray* qaCreateLogicalScalar(bool value) {
    qaArray* a = qaCreateLogicalMatrix(1, 1);
    *static_cast<qaLogical*>(a->real.data()) = value;
    return a;
}

QLX_API qaArray* qaCreateLogicalMatrix(qaSize m, qaSize n) {
    // Logical matrices go through the numeric path; qaLOGICAL_CLASS has an element size, so
    // makeFullArray accepts it.
    return qaCreateNumericMatrix(m, n, qaLOGICAL_CLASS, qaREAL);
}

QLX_API qaArray* qaCreateNumericMatrix(qaSize m, qaSize n, qaClassID classid, qaComplexity complexity) {
    const qaSize dims[] = {m, n};
    // knownClass turns an out-of-range class into qaUNKNOWN_CLASS, which makeFullArray rejects
    // with QLX:wrongclass.
    return adopt(makeFullArray(dims, knownClass(classid), isComplex(complexity)));
}

QLX_API qaArray* qaCreateNumericArray(qaSize ndim, const qaSize* dims, qaClassID classid, qaComplexity complexity) {
    // A null dims pointer gives an empty shape whatever ndim says, and makeShell pads that to 0 x
    // 1.
    const std::span<const qaSize> shape = dims == nullptr ? std::span<const qaSize>() : std::span(dims, ndim);
    return adopt(makeFullArray(shape, knownClass(classid), isComplex(complexity)));
}

QLX_API qaArray* qaCreateString(const char* text) {
    const qaSize length = text == nullptr ? 0 : std::strlen(text);
    // A null or empty text gives a 0 x 0 char array; "abc" gives 1 x 3 with three bytes copied and
    // no terminator stored.
    const qaSize dims[] = {length == 0 ? 0u : 1u, length};
    qaArray* a = adopt(makeFullArray(dims, qaCHAR_CLASS, false));
    if (length != 0) std::memcpy(a->real.data(), text, length);
    return a;
}

QLX_API qaArray* qaCreateCellMatrix(qaSize m, qaSize n) {
    return adopt(makeCellArray(matrixDims(m, n)));
}

// With nfields zero or negative the struct has no fields and fieldnames is never read.
QLX_API qaArray* qaCreateStructMatrix(qaSize m, qaSize n, int nfields, const char** fieldnames) {
    std::vector<std::string> names;
    if (nfields > 0 && fieldnames == nullptr)
        throw qlx::HostError("QLX:invalidfieldname", "The field names are missing.");
    for (int i = 0; i < nfields; ++i) {
        // A null entry is reported by its 1-based position, so a missing third name gives "Field
        // name 3 is missing."
        if (fieldnames[i] == nullptr)
            throw qlx::HostError("QLX:invalidfieldname", "Field name " + std::to_string(i + 1) + " is missing.");
        names.emplace_back(fieldnames[i]);
    }
    return adopt(makeStructArray(matrixDims(m, n), std::move(names)));
}

}  // extern "C"

namespace qlx {

// Sparse arrays made here are always real.
QLX_API qaArray* createSparse(qaSize m, qaSize n, qaSize nzmax) {
    return adopt(makeSparseArray(m, n, nzmax, false));
}

QLX_API qaArray* createCharArray(std::span<const qaSize> dims) {
    return adopt(makeFullArray(dims, qaCHAR_CLASS, false));
}

QLX_API qaArray* createCellArray(std::span<const qaSize> dims) {
    return adopt(makeCellArray(dims));
}

// fieldNames is copied into makeStructArray's by-value parameter, which rejects empty and repeated
// names.
QLX_API qaArray* createStructArray(std::span<const qaSize> dims, const std::vector<std::string>& fieldNames) {
    return adopt(makeStructArray(dims, fieldNames));
}

}  // namespace qlx
