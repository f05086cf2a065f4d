/*
 * Turns the tests' matrices into host arrays for the module. fullMatrix and sparseMatrix create
 * qaArrays owned by qlx::ArrayPtr, inputsOf builds the four inputs in W, Qt, M, Mlu order from a
 * SplineProblem, and loadBandsolve opens the built module.
 */
#include "HostArrays.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace bandsolve::testing {

qlx::ArrayPtr fullMatrix(std::size_t rows, std::size_t cols, const std::vector<double>& values) {
    qlx::ArrayPtr a(qaCreateDoubleMatrix(rows, cols, qaREAL));
    // Copies at most rows·cols values, so a shorter vector, such as the {} of the empty size-check
    // arrays, copies only what it has.
    std::copy_n(values.begin(), std::min(values.size(), rows * cols), qaGetPr(a.get()));
    return a;
}

qlx::ArrayPtr sparseMatrix(const SparseMatrix& m, std::size_t nzmax) {
    const std::size_t stored = m.ir.size();
    // An nzmax of 0 means room for exactly the stored entries; room is then read back from the
    // created array.
    qlx::ArrayPtr a(qlx::createSparse(m.rows, m.cols, nzmax == 0 ? stored : nzmax));
    const std::size_t room = qaGetNzmax(a.get());
    // jc is copied whole even when its last start exceeds room, so malformed column starts reach
    // the module unchanged, while ir and pr are cut to room.
    std::copy(m.jc.begin(), m.jc.end(), qaGetJc(a.get()));
    std::copy_n(m.ir.begin(), std::min(stored, room), qaGetIr(a.get()));
    std::copy_n(m.pr.begin(), std::min(stored, room), qaGetPr(a.get()));
    return a;
}

// Non-owning pointers, valid only while this BandsolveInputs and its arrays live.
std::vector<const qaArray*> BandsolveInputs::args() const {
    std::vector<const qaArray*> list;
    for (const auto& a : arrays) list.push_back(a.get());
    return list;
}

BandsolveInputs inputsOf(const SplineProblem& problem) {
    const auto kd = static_cast<std::size_t>(problem.kd);
    return BandsolveInputs{{sparseMatrix(problem.w), sparseMatrix(problem.qt),
                            fullMatrix(kd + 1, problem.n, problem.symmetricBand),
                            fullMatrix(3 * kd + 1, problem.n, problem.generalBand)}};
}

std::shared_ptr<qlx::Module> loadBandsolve() {
    // Module directory from the environment when set, otherwise the compiled-in default.
    const char* dir = std::getenv("LUMORA_MODULE_DIR");
    return qlx::Module::load(std::string(dir != nullptr ? dir : LUMORA_DEFAULT_MODULE_DIR) + "/bandsolve.qlx");
}

}  // namespace bandsolve::testing
