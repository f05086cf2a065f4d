// bandsolve.qlx through the host runtime: results, the LU path, every check and the order of the checks.
#include "DenseReference.hpp"
#include "HostArrays.hpp"
#include "SplineProblem.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bandsolve::testing {
namespace {

// 2^31, one past the largest int; the size cases build arrays with this many rows or columns and
// zero of the other, so they need no storage.
constexpr std::size_t beyondInt = static_cast<std::size_t>(INT_MAX) + 1;

// What one call produced: the result column on success, or the host error it raised, in which case
// values stays empty.
struct Outcome {
    std::vector<double> values;
    std::optional<qlx::HostError> error;
};

// Calls the module with nlhs and the raw argument pointers, turning a raised host error into an
// Outcome instead of letting it propagate; the module is loaded once, on the first call, and
// shared by every test in this file.
Outcome callBandsolve(int nlhs, const std::vector<const qaArray*>& args) {
    static const auto module = loadBandsolve();
    try {
        auto results = module->call(nlhs, args);
        Outcome outcome;
        const qaArray* r = results.at(0).get();
        // A null first result leaves values empty, so tests that expect values fail on their size
        // or equality checks.
        if (r == nullptr) return outcome;
        // The result must be one column; all of its qaGetM rows are copied.
        EXPECT_EQ(qaGetN(r), 1u);
        outcome.values.assign(qaGetPr(r), qaGetPr(r) + qaGetM(r));
        return outcome;
    } catch (const qlx::HostError& e) {
        return Outcome{{}, e};
    }
}

// Inserts one entry as the position-th entry of column, so the caller decides where in the row
// order it lands; every later column start moves up by one to keep jc consistent with ir and pr.
// Example: inserting at column 0, position 1 of a Qt whose jc begins 0, 1, 3 places the entry at
// index 1 and makes jc begin 0, 2, 4.
void insertEntry(SparseMatrix& m, std::size_t column, std::size_t position, std::size_t row, double value) {
    const std::size_t at = m.jc[column] + position;
    m.ir.insert(m.ir.begin() + static_cast<std::ptrdiff_t>(at), row);
    m.pr.insert(m.pr.begin() + static_cast<std::ptrdiff_t>(at), value);
    for (std::size_t j = column + 1; j < m.jc.size(); ++j) ++m.jc[j];
}

// The tolerance is relative, 1e-10 times |reference[j]|, so a reference of exactly 0 demands an
// exact 0.
void expectNear(const std::vector<double>& values, const std::vector<double>& reference, const std::string& what) {
    ASSERT_EQ(values.size(), reference.size()) << what;
    for (std::size_t j = 0; j < values.size(); ++j) {
        EXPECT_NEAR(values[j], reference[j], 1e-10 * std::abs(reference[j])) << what << " j=" << j;
    }
}

TEST(BandsolveModuleTest, ResultsMatchTheDenseReference) {
    struct Case {
        std::size_t n;
        int kd;
        double p;
    };
    // Cases cover n = 1 with both half widths, small n, n = 64, and p at 0.0 and 1.0 as well as
    // between.
    for (const Case c : {Case{1, 1, 1.0}, Case{1, 2, 0.5}, Case{2, 2, 0.9}, Case{3, 1, 1.0}, Case{12, 2, 0.0},
                         Case{64, 2, 0.4}, Case{64, 1, 1.0}}) {
        const SplineProblem problem = makeSmoothingSpline(c.n, c.kd, c.p, 21u);
        const auto inputs = inputsOf(problem);
        const std::string what = "n=" + std::to_string(c.n) + " kd=" + std::to_string(c.kd);
        // Each case runs with nlhs 1 and 0; the second shows that the result is still returned
        // when the caller asks for no output.
        for (int nlhs : {1, 0}) {
            const Outcome outcome = callBandsolve(nlhs, inputs.args());
            ASSERT_FALSE(outcome.error) << what << ": " << outcome.error->message();
            expectNear(outcome.values, denseColumnValues(problem), what);
        }
    }
}

// n = 1: Qt is 1 x 3 with its entries at (0,0), (0,1), (0,2), so result j is W(j,j) · Qt(0,j)² / M.
TEST(BandsolveModuleTest, OneUnknownGivesThreeResults) {
    // With n = 1, M is the single number M(0,0), and because Qt and W each store one entry per
    // column in column order, pr[j] is column j's entry.
    for (int kd : {1, 2}) {
        const SplineProblem problem = makeSmoothingSpline(1, kd, 0.5, 4u);
        const Outcome outcome = callBandsolve(1, inputsOf(problem).args());
        ASSERT_FALSE(outcome.error);
        ASSERT_EQ(outcome.values.size(), 3u);
        for (std::size_t j = 0; j < 3; ++j) {
            const double q = problem.qt.pr[j];
            EXPECT_NEAR(outcome.values[j], problem.w.pr[j] * q * q / problem.m(0, 0), 1e-14 * outcome.values[j]);
        }
    }
}

// n = 0: Qt 0 x 2 holds nothing, so both results are 0 (LAPACK is given a leading dimension of 1).
TEST(BandsolveModuleTest, NoUnknownsGiveTwoZeros) {
    SplineProblem problem = makeSmoothingSpline(0, 2, 0.5, 4u);
    const Outcome outcome = callBandsolve(1, inputsOf(problem).args());
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    // Exact equality: with no rows every sum is empty, so only 0.0 is accepted.
    EXPECT_EQ(outcome.values, (std::vector<double>{0.0, 0.0}));
}

// makeIndefinite gives a symmetric M that is not positive definite, so the call must go through
// the LU of Mlu and still match the dense solve.
TEST(BandsolveModuleTest, SymmetricIndefiniteMIsSolvedThroughLU) {
    for (int kd : {1, 2}) {
        const SplineProblem problem = makeIndefinite(40, kd, 8u);
        const Outcome outcome = callBandsolve(1, inputsOf(problem).args());
        ASSERT_FALSE(outcome.error) << outcome.error->message();
        expectNear(outcome.values, denseColumnValues(problem), "kd=" + std::to_string(kd));
    }
}

// A zero pivot in the LU is not an error: the call goes on, warns, and returns what the solves give.
TEST(BandsolveModuleTest, SingularMWarnsAndStillAnswers) {
    SplineProblem problem = makeSmoothingSpline(5, 2, 0.5, 2u);
    // Zeroes rows j - 2 to j of each column, which for kd = 2 is every band entry, so the LU meets
    // a zero pivot.
    for (std::size_t j = 0; j < problem.n; ++j) {
        for (std::size_t i = j >= 2 ? j - 2 : 0; i <= j; ++i) problem.setM(i, j, 0.0);
    }
    std::vector<std::string> warnings;
    // Collects warning identifiers for this call only; the handler is removed straight after, so
    // later calls do not write into this vector after it goes out of scope.
    qlx::setWarningHandler([&](const std::string& id, const std::string&) { warnings.push_back(id); });
    const Outcome outcome = callBandsolve(1, inputsOf(problem).args());
    qlx::setWarningHandler(nullptr);
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    // Exactly one warning, with the singular-matrix identifier, and no error.
    EXPECT_EQ(warnings, (std::vector<std::string>{"rivezaza:bandsolve:singularMatrix"}));
    // All n + 2 = 7 results still come back.
    ASSERT_EQ(outcome.values.size(), 7u);
    // Only entry 3 is required to be non-finite; the other entries are left unchecked.
    EXPECT_FALSE(std::isfinite(outcome.values[3]));
}

// ---- errors --------------------------------------------------------------------------------------

struct ErrorCase {
    const char* name;
    // Edits the SplineProblem before inputsOf builds the arrays, for faults the arrays carry
    // inside them: wrong jc, ir or dimensions.
    std::function<void(SplineProblem&)> changeData;             // before the arrays are made
    // Replaces, appends or drops whole arrays, held in W, Qt, M, Mlu order, for faults of class,
    // complexity, storage kind or size.
    std::function<void(std::vector<qlx::ArrayPtr>&)> changeArgs;  // W, Qt, M, Mlu; may add or drop
    int nlhs;
    const char* identifier;
    const char* message;
};

// Lets gtest print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
    return out << c.name;
}

// No-op edits for cases that change only the data or only the arguments.
const auto keepData = [](SplineProblem&) {};
const auto keepArgs = [](std::vector<qlx::ArrayPtr>&) {};

constexpr const char* qtIncorrect = "rivezaza:bandsolve:incorrectUpperTriDiagQt";
constexpr const char* qtIncorrectText = "Sparse upper tridiagonal Qt is incorrect";
constexpr const char* wNotDiagonal = "rivezaza:bandsolve:weightMatrixMustBeSparseAndDiagonal";
constexpr const char* wNotDiagonalText = "Weight matrix W must be sparse and diagonal";

// The cases use 3 x 6, the shape of a valid M for n = 6 and kd = 2, so only the complex storage is
// wrong.
qlx::ArrayPtr complexMatrix(std::size_t rows, std::size_t cols) {
    return qlx::ArrayPtr(qaCreateDoubleMatrix(rows, cols, qaCOMPLEX));
}

// Every case starts from makeSmoothingSpline(6, 2, 0.5, 1u): W 8 x 8 with 8 entries, Qt 6 x 8 with
// 18 entries (1, 2, 3, 3, 3, 3, 2, 1 per column), M 3 x 6 and Mlu 7 x 6. Each case breaks one
// thing; the cases after "The order of the checks" break two and name the error that must win.
const ErrorCase errorCases[] = {
    {"three inputs", keepData, [](auto& a) { a.pop_back(); }, 1, "rivezaza:bandsolve:numArgIncorrect",
     "Expect 1 output argument and 4 input arguments"},
    {"five inputs", keepData, [](auto& a) { a.push_back(qlx::ArrayPtr(qaCreateDoubleScalar(1))); }, 1,
     "rivezaza:bandsolve:numArgIncorrect", "Expect 1 output argument and 4 input arguments"},
    {"two outputs", keepData, keepArgs, 2, "rivezaza:bandsolve:numArgIncorrect",
     "Expect 1 output argument and 4 input arguments"},
    {"complex M", keepData, [](auto& a) { a[2] = complexMatrix(3, 6); }, 1, "rivezaza:bandsolve:mNotReal",
     "M must be real"},
    {"sparse M", keepData, [](auto& a) { a[2] = qlx::ArrayPtr(qlx::createSparse(3, 6, 18)); }, 1,
     "rivezaza:bandsolve:mNotFullDouble", "M must be a full double matrix in band storage"},
    {"int32 M", keepData, [](auto& a) { a[2] = qlx::ArrayPtr(qaCreateNumericMatrix(3, 6, qaINT32_CLASS, qaREAL)); },
     1, "rivezaza:bandsolve:mNotFullDouble", "M must be a full double matrix in band storage"},
    {"Qt with 2^31 columns", keepData, [](auto& a) { a[1] = fullMatrix(0, beyondInt, {}); }, 1,
     "rivezaza:bandsolve:wTooLarge", "W is too large"},
    {"M with 2^31 columns", keepData, [](auto& a) { a[2] = fullMatrix(0, beyondInt, {}); }, 1,
     "rivezaza:bandsolve:QtTooLarge", "Qt is too large"},
    {"M with 2^31 rows", keepData, [](auto& a) { a[2] = fullMatrix(beyondInt, 0, {}); }, 1,
     "rivezaza:bandsolve:mTooLarge", "Qt M is too large"},
    {"Mlu with 2^31 rows", keepData, [](auto& a) { a[3] = fullMatrix(beyondInt, 0, {}); }, 1,
     "rivezaza:bandsolve:mTooLarge", "Qt M is too large"},
    {"Mlu with 5 rows", keepData, [](auto& a) { a[3] = fullMatrix(5, 6, {}); }, 1,
     "rivezaza:bandsolve:mNotTriOrPentDiag", "M must be tridiagonal or pentadiagonal"},
    {"Mlu with 5 columns", keepData, [](auto& a) { a[3] = fullMatrix(7, 5, {}); }, 1,
     "rivezaza:bandsolve:mColumnsDiffer", "Both band storages of M must have the same number of columns"},
    {"char Mlu", keepData, [](auto& a) { a[3] = qlx::ArrayPtr(qaCreateNumericMatrix(7, 6, qaCHAR_CLASS, qaREAL)); },
     1, "rivezaza:bandsolve:mNotFullDouble", "M must be a full double matrix in band storage"},
    {"M of 2 rows for kd = 2", keepData, [](auto& a) { a[2] = fullMatrix(2, 6, std::vector<double>(12, 1.0)); }, 1,
     "rivezaza:bandsolve:illegalDpbtrfValue", "An input to dpbtrf had an illegal value"},
    {"full Qt", keepData, [](auto& a) { a[1] = fullMatrix(6, 8, {}); }, 1, "rivezaza:bandsolve:QtMustBeReadSparseUpper",
     "Qt must be real, sparse, upper tridiagonal matrix"},
    {"Qt with 7 rows", [](SplineProblem& p) { p.qt.rows = 7; }, keepArgs, 1, "rivezaza:bandsolve:incorrectNumRows",
     "Sparse upper tridiagonal Qt must have as many rows as symmetric pentadiagonal M"},
    {"Qt with 9 columns", [](SplineProblem& p) { p.qt.cols = 9; p.qt.jc.push_back(p.qt.jc.back()); }, keepArgs, 1,
     "rivezaza:bandsolve:incorrectNumCols", "Sparse upper tridiagonal Qt should have two more columns than rows"},
    {"Qt starting at 1", [](SplineProblem& p) { p.qt.jc[0] = 1; }, keepArgs, 1, qtIncorrect, qtIncorrectText},
    {"full W", keepData, [](auto& a) { a[0] = fullMatrix(8, 8, {}); }, 1, "rivezaza:bandsolve:invalidWeightMatrix",
     "Weight matrix W must be sparse and diagonal and have size equal to number of columns of upper tridiagonal Qt"},
    {"W 7 x 8", [](SplineProblem& p) { p.w.rows = 7; }, keepArgs, 1, "rivezaza:bandsolve:invalidWeightMatrix",
     "Weight matrix W must be sparse and diagonal and have size equal to number of columns of upper tridiagonal Qt"},
    {"W with room for 7", [](SplineProblem& p) { p.w.ir.pop_back(); p.w.pr.pop_back(); p.w.jc.back() = 7; },
     keepArgs, 1, "rivezaza:bandsolve:matrixMustHaveNonzero", "Weight matrix W must have n nonzeros"},
    {"W storing 7 of room for 8", [](SplineProblem& p) { p.w.jc.back() = 7; }, keepArgs, 1, "rivezaza:bandsolve:matrixMustHaveNonzero",
     "Weight matrix W must have n nonzeros"},
    {"Qt with an extra entry in column 0", [](SplineProblem& p) { insertEntry(p.qt, 0, 1, 1, 2.0); }, keepArgs, 1,
     qtIncorrect, qtIncorrectText},
    {"Qt missing an entry in column 4", [](SplineProblem& p) {
         // Index 10 is the middle entry of column 4 (column starts run 0, 1, 3, 6, 9, 12, so
         // column 4 holds 9 to 11); removing it leaves two rows, and the starts of columns 5
         // onward drop by one.
         p.qt.ir.erase(p.qt.ir.begin() + 10); p.qt.pr.erase(p.qt.pr.begin() + 10);
         for (std::size_t j = 5; j < p.qt.jc.size(); ++j) --p.qt.jc[j]; },
     keepArgs, 1, qtIncorrect, qtIncorrectText},
    {"Qt with rows out of order in column 3", [](SplineProblem& p) { std::swap(p.qt.ir[6], p.qt.ir[7]); }, keepArgs, 1,
     qtIncorrect, qtIncorrectText},
    {"Qt whose column starts run past nzmax", keepData,
     [](auto& a) {
         // A fresh n = 6 problem whose sparse Qt gets room for 17 entries while its jc still ends
         // at 18; sparseMatrix copies jc whole and only 17 of ir and pr.
         SplineProblem p = makeSmoothingSpline(6, 2, 0.5, 1u);
         a[1] = sparseMatrix(p.qt, p.qt.ir.size() - 1);
     },
     1, qtIncorrect, qtIncorrectText},
    {"W with an off-diagonal entry", [](SplineProblem& p) { p.w.ir[3] = 4; }, keepArgs, 1, wNotDiagonal,
     wNotDiagonalText},
    {"W column 5 starting at 4", [](SplineProblem& p) { p.w.jc[5] = 4; }, keepArgs, 1, wNotDiagonal, wNotDiagonalText},
    // The order of the checks.
    {"complex M and a bad Qt", [](SplineProblem& p) { p.qt.jc[0] = 1; }, [](auto& a) { a[2] = complexMatrix(3, 6); },
     1, "rivezaza:bandsolve:mNotReal", "M must be real"},
    {"bad Mlu rows and a bad W", [](SplineProblem& p) { p.w.rows = 7; }, [](auto& a) { a[3] = fullMatrix(5, 6, {}); },
     1, "rivezaza:bandsolve:mNotTriOrPentDiag", "M must be tridiagonal or pentadiagonal"},
    {"bad Qt rows and a bad W", [](SplineProblem& p) { p.qt.rows = 7; p.w.rows = 7; }, keepArgs, 1,
     "rivezaza:bandsolve:incorrectNumRows",
     "Sparse upper tridiagonal Qt must have as many rows as symmetric pentadiagonal M"},
    {"Qt column 3 and W column 3 both bad", [](SplineProblem& p) { std::swap(p.qt.ir[6], p.qt.ir[7]); p.w.ir[3] = 4; },
     keepArgs, 1, qtIncorrect, qtIncorrectText},
    {"W column 2 bad before Qt column 3", [](SplineProblem& p) { p.w.ir[2] = 4; std::swap(p.qt.ir[6], p.qt.ir[7]); },
     keepArgs, 1, wNotDiagonal, wNotDiagonalText},
    {"W column 7 bad in the LU path", [](SplineProblem& p) {
         // Replaces the whole problem with an indefinite one of the same size, so the
         // factorization takes the LU path, then puts W column 7's entry in row 0 to show W is
         // still checked there.
         p = makeIndefinite(6, 2, 3u); p.w.ir[7] = 0; },
     keepArgs, 1, wNotDiagonal, wNotDiagonalText},
};

class BandsolveErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Every check with its identifier and message; nothing the call made outlives it.
TEST_P(BandsolveErrorTest, RaisesItsErrorAndLeavesNothingBehind) {
    const ErrorCase& c = GetParam();
    SplineProblem problem = makeSmoothingSpline(6, 2, 0.5, 1u);
    // changeData runs before inputsOf and changeArgs after, so a case can break the stored data,
    // the arrays, or both.
    c.changeData(problem);
    BandsolveInputs inputs = inputsOf(problem);
    std::vector<qlx::ArrayPtr> args;
    // Ownership moves into args so that changeArgs can replace, append or drop arrays.
    for (auto& a : inputs.arrays) args.push_back(std::move(a));
    c.changeArgs(args);
    std::vector<const qaArray*> raw;
    for (const auto& a : args) raw.push_back(a.get());

    // Counts are taken after the inputs exist, so only what the failing call allocates is
    // measured; equal counts afterwards mean the call released everything it allocated before
    // raising.
    const std::size_t arrays = qlx::liveArrayCount();
    const std::size_t blocks = qlx::liveBlockCount();
    const Outcome outcome = callBandsolve(c.nlhs, raw);
    ASSERT_TRUE(outcome.error) << "no error";
    EXPECT_EQ(outcome.error->identifier(), c.identifier);
    EXPECT_EQ(outcome.error->message(), c.message);
    EXPECT_EQ(qlx::liveArrayCount(), arrays);
    EXPECT_EQ(qlx::liveBlockCount(), blocks);
}

// gtest accepts only letters, digits and underscores in parameter names, so each case name is
// reduced to its letters and digits, e.g. "Qt with 7 rows" becomes "Qtwith7rows"; the cast keeps
// isalnum defined for negative chars.
INSTANTIATE_TEST_SUITE_P(EveryCheck, BandsolveErrorTest, ::testing::ValuesIn(errorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                             std::string name;
                             for (const char* ch = info.param.name; *ch != '\0'; ++ch) {
                                 if (std::isalnum(static_cast<unsigned char>(*ch))) name += *ch;
                             }
                             return name;
                         });

}  // namespace
}  // namespace bandsolve::testing
