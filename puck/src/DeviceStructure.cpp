/*
 * Builds and checks the device structure the commands pass around, and reads settings fields from
 * host structures. createDeviceStructure makes a fresh one, while deviceStructureOf checks a
 * user's structure and returns pointers straight into its arrays. axes and storeAxes therefore
 * read and write the user's PrivateIWork in place. Settings fields go through numericField, which
 * checks presence and length, and elementAt, which converts any numeric or logical class to
 * double.
 */
#include "DeviceStructure.hpp"

#include "DeviceTable.hpp"

#include <cmath>

namespace puck {

namespace {

[[noreturn]] void invalid() { qlxErrMsgIdAndTxt("VR:invalidinarg", "Invalid input argument."); }

template <typename T>
T* dataOf(const qaArray* s, const char* name, qaClassID classid, qaSize least) {
    const qaArray* a = qaGetField(s, 0, name);
    if (a == nullptr || qaGetClassID(a) != classid || qaIsComplex(a) || qaIsSparse(a) || qaGetNumberOfElements(a) < least)
        invalid();
    return static_cast<T*>(qaGetData(a));
}

const qaArray* numericField(const qaArray* s, const char* name, qaSize least) {
    const qaArray* a = qaGetField(s, 0, name);
    // Unlike dataOf, any numeric or logical class passes, because elementAt converts each one; the
    // length check guarantees the indices callers read exist.
    if (a == nullptr || !(qaIsNumeric(a) || qaIsLogical(a)) || qaIsSparse(a) || qaGetNumberOfElements(a) < least)
        qlxErrMsgIdAndTxt("VR:invalidinarg", "Space Mouse field '%s' is missing or has too few values.", name);
    return a;
}

// Callers keep i below the count numericField checked; 64-bit integers above 2^53 round to the
// nearest double, and an unlisted class reads as 0.
double elementAt(const qaArray* a, qaSize i) {
    switch (qaGetClassID(a)) {
    case qaDOUBLE_CLASS: return static_cast<const double*>(qaGetData(a))[i];
    case qaSINGLE_CLASS: return static_cast<const float*>(qaGetData(a))[i];
    case qaLOGICAL_CLASS: return qaGetLogicals(a)[i] ? 1 : 0;
    case qaINT8_CLASS: return static_cast<const int8_t*>(qaGetData(a))[i];
    case qaUINT8_CLASS: return static_cast<const uint8_t*>(qaGetData(a))[i];
    case qaINT16_CLASS: return static_cast<const int16_t*>(qaGetData(a))[i];
    case qaUINT16_CLASS: return static_cast<const uint16_t*>(qaGetData(a))[i];
    case qaINT32_CLASS: return static_cast<const int32_t*>(qaGetData(a))[i];
    case qaUINT32_CLASS: return static_cast<const uint32_t*>(qaGetData(a))[i];
    case qaINT64_CLASS: return static_cast<double>(static_cast<const int64_t*>(qaGetData(a))[i]);
    case qaUINT64_CLASS: return static_cast<double>(static_cast<const uint64_t*>(qaGetData(a))[i]);
    default: return 0;
    }
}

}  // namespace

AxisRecord DeviceStructure::axes() const noexcept {
    AxisRecord r{};
    // Copied by value, so a device fills the record without touching the user's array until
    // storeAxes writes it back.
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = iwork[i];
    return r;
}

void DeviceStructure::storeAxes(const AxisRecord& record) const noexcept {
    for (std::size_t i = 0; i < record.size(); ++i) iwork[i] = record[i];
}

qaArray* createDeviceStructure(int port) {
    const char* names[] = {"Id", "PrivateIWork", "PrivatePWork", "PrivateRWork"};
    qaArray* s = qaCreateStructMatrix(1, 1, 4, names);
    qaSetField(s, 0, "Id", qaCreateDoubleScalar(port));
    qaArray* iwork = qaCreateNumericMatrix(1, kIWorkLength, qaINT32_CLASS, qaREAL);
    // The handle starts at kClosed, which the table never issues, so a new structure finds no
    // device until one is opened into it.
    static_cast<int32_t*>(qaGetData(iwork))[kStateStart] = DeviceTable::kClosed;
    qaSetField(s, 0, "PrivateIWork", iwork);
    qaArray* pwork = qaCreateNumericMatrix(1, 2, qaUINT32_CLASS, qaREAL);
    // Same split as isSerialPort: ports up to 4 are serial.
    static_cast<uint32_t*>(qaGetData(pwork))[1] = port <= 4 ? kSerialRead : kHidRead;
    qaSetField(s, 0, "PrivatePWork", pwork);
    qaArray* rwork = qaCreateDoubleMatrix(1, kRWorkLength, qaREAL);
    qaGetPr(rwork)[3] = 1;  // the identity viewpoint
    qaSetField(s, 0, "PrivateRWork", rwork);
    return s;
}

DeviceStructure deviceStructureOf(const qaArray* argument) {
    if (!qaIsStruct(argument) || qaGetNumberOfElements(argument) < 1) invalid();
    const qaArray* id = qaGetField(argument, 0, "Id");
    if (!qaIsDouble(id) || qaGetNumberOfElements(id) != 1 || qaIsComplex(id)) invalid();
    // An Id of 2.7 becomes port 2; the negated range test also rejects NaN, which fails every
    // comparison.
    const double port = std::trunc(qaGetScalar(id));
    if (!(port >= 1 && port <= 1000)) invalid();
    DeviceStructure d;
    d.port = static_cast<int>(port);
    d.iwork = dataOf<int32_t>(argument, "PrivateIWork", qaINT32_CLASS, kIWorkLength);
    d.pwork = dataOf<uint32_t>(argument, "PrivatePWork", qaUINT32_CLASS, 2);
    d.rwork = dataOf<double>(argument, "PrivateRWork", qaDOUBLE_CLASS, kRWorkLength);
    return d;
}

// Any nonzero first entry counts as on: 0.5 or logical true both give true.
bool switchField(const qaArray* s, const char* name) { return elementAt(numericField(s, name, 1), 0) != 0; }

double scalarField(const qaArray* s, const char* name) { return elementAt(numericField(s, name, 1), 0); }

// n must be at least 0 and out must hold n doubles; a field shorter than n raises before anything
// is written.
void vectorField(const qaArray* s, const char* name, int n, double* out) {
    const qaArray* a = numericField(s, name, static_cast<qaSize>(n));
    for (int i = 0; i < n; ++i) out[i] = elementAt(a, static_cast<qaSize>(i));
}

}  // namespace puck
