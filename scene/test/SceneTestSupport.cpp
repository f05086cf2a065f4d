// Test support for the scene commands.
#include "SceneTestSupport.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace scenetest {

// Builds a 1 x n cell of new string arrays, or n x 1 when column is true, filling linear indexes
// in the order given. For example, textCell({"a", "b"}) gives a 1 x 2 cell holding 'a' then 'b'.
qaArray* textCell(std::initializer_list<const char*> texts, bool column) {
    const qaSize n = texts.size();
    qaArray* cell = column ? qaCreateCellMatrix(n, 1) : qaCreateCellMatrix(1, n);
    qaSize i = 0;
    // An initializer_list has no index, so the counter i is advanced alongside the range loop to
    // pick each cell slot.
    for (const char* text : texts) qaSetCell(cell, i++, qaCreateString(text));
    return cell;
}

// Puts already created arrays into a new 1 x n cell in vector order. Per the declaration, the cell
// then owns them, so callers must not free them separately.
qaArray* arrayCell(std::vector<qaArray*> elements) {
    qaArray* cell = qaCreateCellMatrix(1, elements.size());
    for (qaSize i = 0; i < elements.size(); ++i) qaSetCell(cell, i, elements[i]);
    return cell;
}

namespace {

// Converts each double to T and writes it into the array's data buffer. The buffer must hold at
// least values.size() elements of T; numeric guarantees this by checking the count against the
// shape first.
template <class T>
void fill(qaArray* array, const std::vector<double>& values) {
    T* data = static_cast<T*>(qaGetData(array));
    for (std::size_t i = 0; i < values.size(); ++i) data[i] = static_cast<T>(values[i]);
}

}  // namespace

// Throws before creating anything when the value count differs from rows * columns; for example, a
// 1 x 3 shape with {1, 2} throws. The class then picks the C++ element type used for writing.
qaArray* numeric(qaClassID classId, qaSize rows, qaSize columns, std::vector<double> columnMajor) {
    if (columnMajor.size() != rows * columns) throw std::logic_error("element count and shape differ");
    qaArray* array = qaCreateNumericMatrix(rows, columns, classId, qaREAL);
    // Each numeric class maps to a C++ type of the same width, so the bytes written match the
    // element size the host reads back.
    switch (classId) {
        case qaDOUBLE_CLASS: fill<double>(array, columnMajor); break;
        case qaSINGLE_CLASS: fill<float>(array, columnMajor); break;
        case qaINT8_CLASS: fill<std::int8_t>(array, columnMajor); break;
        case qaUINT8_CLASS: fill<std::uint8_t>(array, columnMajor); break;
        case qaINT16_CLASS: fill<std::int16_t>(array, columnMajor); break;
        case qaUINT16_CLASS: fill<std::uint16_t>(array, columnMajor); break;
        case qaINT32_CLASS: fill<std::int32_t>(array, columnMajor); break;
        case qaUINT32_CLASS: fill<std::uint32_t>(array, columnMajor); break;
        case qaINT64_CLASS: fill<std::int64_t>(array, columnMajor); break;
        case qaUINT64_CLASS: fill<std::uint64_t>(array, columnMajor); break;
        default: throw std::logic_error("not a numeric class");
    }
    return array;
}

// Copies values into the logical buffer in column-major order. The loop writes columnMajor.size()
// elements, so callers pass exactly rows * columns values.
qaArray* logicals(qaSize rows, qaSize columns, std::vector<bool> columnMajor) {
    qaArray* array = qaCreateLogicalMatrix(rows, columns);
    for (std::size_t i = 0; i < columnMajor.size(); ++i) qaGetLogicals(array)[i] = columnMajor[i];
    return array;
}

// Builds a 1 x n sparse row in compressed-column form: the nonzero values, their row indexes
// (always 0 in one row), and per-column starts. Trace for {0, 4}: column 0 adds nothing and starts
// becomes {0, 0}; column 1 adds 4 at row 0 and starts becomes {0, 0, 1}.
qaArray* sparseRow(std::vector<double> values) {
    std::vector<double> nonzero;
    std::vector<qaIndex> rows;
    // Starting with 0 gives starts n + 1 entries, so entries j and j + 1 bound the nonzeros of
    // column j.
    std::vector<qaIndex> starts{0};
    for (double v : values) {
        // The comma operator pushes the value and its row index together, keeping both vectors the
        // same length.
        if (v != 0) nonzero.push_back(v), rows.push_back(0);
        starts.push_back(nonzero.size());
    }
    // The requested capacity is at least 1 even for an all-zero row. For example, {0, 0} asks for
    // 1, stores no values, and gets column starts {0, 0, 0}.
    qaArray* sparse = qlx::createSparse(1, values.size(), nonzero.empty() ? 1 : nonzero.size());
    std::copy(nonzero.begin(), nonzero.end(), qaGetPr(sparse));
    std::copy(rows.begin(), rows.end(), qaGetIr(sparse));
    std::copy(starts.begin(), starts.end(), qaGetJc(sparse));
    return sparse;
}

// Records the class and shape, then flattens the contents. A char array yields its whole text as
// one entry, and a cell yields each element's text (non-char elements read "<not text>"). Logicals
// yield 1 or 0, and every other class is read element by element as doubles.
HostValue describe(const qaArray* value) {
    HostValue d{qaGetClassID(value), qaGetM(value), qaGetN(value), {}, {}};
    const qaSize count = qaGetNumberOfElements(value);
    if (qaIsChar(value)) {
        d.texts.push_back(textOf(value));
    } else if (qaIsCell(value)) {
        for (qaSize i = 0; i < count; ++i) d.texts.push_back(textOf(qaGetCell(value, i)));
    } else if (qaIsLogical(value)) {
        for (qaSize i = 0; i < count; ++i) d.numbers.push_back(qaGetLogicals(value)[i] ? 1 : 0);
    } else {
        // Each element's bytes are copied into a fresh 1 x 1 array of the same class so
        // qaGetScalar converts it to double. This covers every numeric class without a per-type
        // switch. For an int16 1 x 2 array, the stride is 2 and the bytes read are 0-1, then 2-3.
        const auto* bytes = static_cast<const unsigned char*>(qaGetData(value));
        const std::size_t size = qlx::elementSize(d.classId);
        for (qaSize i = 0; i < count; ++i) {
            qlx::ArrayPtr one(qaCreateNumericMatrix(1, 1, d.classId, qaREAL));
            std::copy(bytes + i * size, bytes + (i + 1) * size, static_cast<unsigned char*>(qaGetData(one.get())));
            d.numbers.push_back(qaGetScalar(one.get()));
        }
    }
    return d;
}

// Non-char input gives "<not text>" so describe and failure messages still show something
// readable. Otherwise the host-allocated string is copied into a std::string, and the host copy is
// then released with qaFree.
std::string textOf(const qaArray* value) {
    if (!qaIsChar(value)) return "<not text>";
    char* text = qaArrayToString(value);
    std::string copy(text);
    qaFree(text);
    return copy;
}

::testing::AssertionResult sameValue(const HostValue& actual, const HostValue& expected) {
    // Renders a value as the class name, rows x columns, then the numbers and the quoted texts,
    // for example "<class> 1x2 [ 1 5 ]".
    auto show = [](const HostValue& v) {
        std::ostringstream os;
        os << qlx::className(v.classId) << ' ' << v.rows << 'x' << v.columns << " [";
        for (double n : v.numbers) os << ' ' << n;
        for (const auto& t : v.texts) os << " '" << t << "'";
        os << " ]";
        return os.str();
    };
    // All five members must match. Numbers compare with exact double equality, and both vectors
    // are order-sensitive.
    if (actual.classId == expected.classId && actual.rows == expected.rows && actual.columns == expected.columns &&
        actual.numbers == expected.numbers && actual.texts == expected.texts)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << show(actual) << ", expected " << show(expected);
}

// Sends LMT3LoadScene with the file name and reads the single numeric result as the new world's
// identifier.
double Tarnview::load(const std::string& fileName) {
    auto id = result(Args{"LMT3LoadScene"}.text(fileName.c_str()));
    return qaGetScalar(id.get());
}

// The world must exist before LMT3SceneOpen can take its identifier, so loading comes first. The
// same identifier is returned.
double Tarnview::open(const std::string& fileName) {
    const double world = load(fileName);
    run(Args{"LMT3SceneOpen"}.number(world));
    return world;
}

// Asks call for one output and moves the first one out of the returned list.
qlx::ArrayPtr Tarnview::result(Args args) { return std::move(call(1, args).front()); }

// Asks for no outputs and discards whatever comes back.
void Tarnview::run(Args args) { call(0, args); }

Raised Tarnview::raisedBy(int nlhs, Args args) { return raised(nlhs, args); }

// LMT3GetField takes the node and the field as 1 x 1 cells and answers with a cell. The first
// element is duplicated so the returned value outlives the local cell.
qlx::ArrayPtr Tarnview::get(double world, const char* node, const char* field) {
    auto cell = result(Args{"LMT3GetField"}.number(world).array(textCell({node})).array(textCell({field})));
    return qlx::ArrayPtr(qlx::duplicateArray(qaGetCell(cell.get(), 0)));
}

HostValue Tarnview::getValue(double world, const char* node, const char* field) {
    return describe(get(world, node, field).get());
}

// The value is wrapped in a 1 x 1 cell that takes it over, so callers pass a fresh array and do
// not free it.
void Tarnview::set(double world, const char* node, const char* field, qaArray* value) {
    run(Args{"LMT3SetField"}.number(world).array(textCell({node})).array(textCell({field})).array(arrayCell({value})));
}

// Sends the same arguments as set with no outputs, but returns the raised error instead of failing
// on it.
Raised Tarnview::setRaised(double world, const char* node, const char* field, qaArray* value) {
    return raisedBy(0, Args{"LMT3SetField"}.number(world).array(textCell({node})).array(textCell({field}))
                           .array(arrayCell({value})));
}

qlx::ArrayPtr Tarnview::property(double world, const char* name) {
    return result(Args{"GetSceneProperty"}.number(world).text(name));
}

std::string Tarnview::textProperty(double world, const char* name) { return textOf(property(world, name).get()); }

double Tarnview::numberProperty(double world, const char* name) { return qaGetScalar(property(world, name).get()); }

// Unlike set, the value is passed directly rather than inside a cell.
void Tarnview::setProperty(double world, const char* name, qaArray* value) {
    run(Args{"SetSceneProperty"}.number(world).text(name).array(value));
}

TemporaryDirectory::TemporaryDirectory() {
    std::random_device random;
    // The directory name ends in a random_device draw, for example "lumora-scene-test-123456",
    // directly under the system temporary directory.
    path_ = std::filesystem::temp_directory_path() / ("lumora-scene-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

// Owner permissions are restored first so remove_all can delete the contents even if a test made
// the directory unreadable. Errors go into ignored, so the destructor never throws.
TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

// Binary mode returns the bytes unchanged. If the file cannot be opened, the stream fails and the
// iterator range is empty, giving "".
std::string readFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binary mode writes the text byte for byte, replacing any existing file. Write failures are not
// reported.
void writeFile(const std::string& fileName, const std::string& text) {
    std::ofstream out(fileName, std::ios::binary);
    out << text;
}

}  // namespace scenetest
