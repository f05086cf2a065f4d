// Field access through the host as host code does it: tarnview loaded, a world of 1,000 named
// Transforms opened, and LMT3SetField / LMT3GetField calls on their translation (an SFVec3f).
#include "qlxhost.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int transformCount = 1000;

std::string tarnviewPath() {
    const char* dir = std::getenv("LUMORA_MODULE_DIR");
    return std::string(dir != nullptr ? dir : LUMORA_DEFAULT_MODULE_DIR) + "/tarnview.qlx";
}

// These names must match the DEF names written in BenchWorld's constructor; for example, 42 gives
// "T42".
std::string transformName(int i) { return "T" + std::to_string(i); }

// tarnview with one open world of transformCount Transforms T0, T1, ..., written to a temporary file.
class BenchWorld {
public:
    BenchWorld() : tarnview_(qlx::Module::load(tarnviewPath())) {
        // The process id in the name keeps benchmark processes running at the same time from
        // writing to the same file; the destructor removes it.
        file_ = (std::filesystem::temp_directory_path() / ("lumora-scene-bench-" + std::to_string(getpid()) + ".wrl")).string();
        {
            // The stream lives in its own block so that its destructor flushes and closes the file
            // before LMT3LoadScene reads it a few lines below.
            std::ofstream out(file_);
            out << "#VRML V2.0 utf8\n";
            for (int i = 0; i < transformCount; ++i) out << "DEF " << transformName(i) << " Transform { }\n";
        }
        qlx::ArrayPtr load(qaCreateString("LMT3LoadScene"));
        qlx::ArrayPtr name(qaCreateString(file_.c_str()));
        const qaArray* loadArgs[] = {load.get(), name.get()};
        // LMT3LoadScene is asked for one output, the world. The returned vector is a temporary, so
        // its first array is duplicated into world_ to outlive this statement and to be passed to
        // every later call.
        world_.reset(qlx::duplicateArray(tarnview_->call(1, loadArgs)[0].get()));
        qlx::ArrayPtr open(qaCreateString("LMT3SceneOpen"));
        const qaArray* openArgs[] = {open.get(), world_.get()};
        // Zero outputs are requested: opening only changes the module's state for the world loaded
        // above, and must come before any field call.
        tarnview_->call(0, openArgs);
    }
    ~BenchWorld() { std::filesystem::remove(file_); }

    qlx::Module& tarnview() { return *tarnview_; }
    const qaArray* world() const { return world_.get(); }

private:
    // tarnview_ is declared first, so it is initialised first in the constructor and destroyed
    // last, after world_ and after the file is removed.
    std::shared_ptr<qlx::Module> tarnview_;
    std::string file_;
    qlx::ArrayPtr world_;
};

// Builds a 1×n cell of strings, the form in which LMT3SetField and LMT3GetField take node and
// field names; an empty vector gives a 1×0 cell.
qaArray* textCell(const std::vector<std::string>& texts) {
    qaArray* cell = qaCreateCellMatrix(1, texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) qaSetCell(cell, i, qaCreateString(texts[i].c_str()));
    return cell;
}

// Builds the row x, x+1, x+2; for example, x = 3 gives [3 4 5]. Single rows are written as floats
// through qaGetData, and any other class is written as doubles through qaGetPr.
qaArray* vec3(qaClassID classId, float x) {
    qaArray* v = qaCreateNumericMatrix(1, 3, classId, qaREAL);
    for (int j = 0; j < 3; ++j) {
        if (classId == qaSINGLE_CLASS)
            static_cast<float*>(qaGetData(v))[j] = x + static_cast<float>(j);
        else
            qaGetPr(v)[j] = x + j;
    }
    return v;
}

// The arguments of one LMT3SetField call writing count translations, T0 to T(count-1).
struct SetFieldCall {
    // Node i gets the value [i, i+1, i+2]. args holds raw pointers into the arrays owned here and
    // into the world owned by BenchWorld, so both must outlive every call made with it.
    SetFieldCall(const qaArray* world, int count, qaClassID classId) {
        std::vector<std::string> nodes;
        for (int i = 0; i < count; ++i) nodes.push_back(transformName(i));
        command.reset(qaCreateString("LMT3SetField"));
        nodeNames.reset(textCell(nodes));
        fieldNames.reset(textCell(std::vector<std::string>(count, "translation")));
        values.reset(qaCreateCellMatrix(1, count));
        for (int i = 0; i < count; ++i) qaSetCell(values.get(), i, vec3(classId, static_cast<float>(i)));
        // The argument order is command, world, node names, field names, values, and the three
        // cells all have count elements.
        args = {command.get(), world, nodeNames.get(), fieldNames.get(), values.get()};
    }
    // These are public so that SetFieldVec3f1000Calls can replace the node name after
    // construction.
    qlx::ArrayPtr command, nodeNames, fieldNames, values;
    std::vector<const qaArray*> args;
};

// Loading and opening the world and building the arguments happen before the loop, so only the
// field call is timed; each iteration writes the same value again.
void SetFieldVec3fSingle(benchmark::State& state) {
    BenchWorld bench;
    const SetFieldCall call(bench.world(), 1, qaSINGLE_CLASS);
    for (auto _ : state) bench.tarnview().call(0, call.args);
}
BENCHMARK(SetFieldVec3fSingle);

// A double row, as most host code writes it: converted to the field's floats.
void SetFieldVec3fDouble(benchmark::State& state) {
    BenchWorld bench;
    const SetFieldCall call(bench.world(), 1, qaDOUBLE_CLASS);
    for (auto _ : state) bench.tarnview().call(0, call.args);
}
BENCHMARK(SetFieldVec3fDouble);

// Reads the translation of the middle Transform, T500, with one output requested; DoNotOptimize
// keeps the result from being discarded.
void GetFieldVec3f(benchmark::State& state) {
    BenchWorld bench;
    const qlx::ArrayPtr command(qaCreateString("LMT3GetField"));
    const qlx::ArrayPtr nodeNames(textCell({transformName(transformCount / 2)}));
    const qlx::ArrayPtr fieldNames(textCell({"translation"}));
    const qaArray* args[] = {command.get(), bench.world(), nodeNames.get(), fieldNames.get()};
    for (auto _ : state) {
        auto results = bench.tarnview().call(1, args);
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(GetFieldVec3f);

// One call writing all 1,000 translations; the per-element figure is comparable with one
// SetFieldVec3fSingle call.
void SetFieldVec3f1000Elements(benchmark::State& state) {
    BenchWorld bench;
    const SetFieldCall call(bench.world(), transformCount, qaSINGLE_CLASS);
    for (auto _ : state) bench.tarnview().call(0, call.args);
    // kIsIterationInvariantRate scales 1,000 by the iterations and divides by the time, and
    // kInvert turns that rate into seconds per element.
    state.counters["per_element"] =
        benchmark::Counter(transformCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(SetFieldVec3f1000Elements);

// The same 1,000 writes as 1,000 single-element calls.
void SetFieldVec3f1000Calls(benchmark::State& state) {
    BenchWorld bench;
    std::vector<std::unique_ptr<SetFieldCall>> calls;
    for (int i = 0; i < transformCount; ++i) {
        // Each call is built for T0 with the value [0 1 2], and then its single node name is
        // replaced with Ti, so the 1,000 calls address different Transforms.
        calls.push_back(std::make_unique<SetFieldCall>(bench.world(), 1, qaSINGLE_CLASS));
        qaSetCell(calls.back()->nodeNames.get(), 0, qaCreateString(transformName(i).c_str()));
    }
    for (auto _ : state)
        for (const auto& call : calls) bench.tarnview().call(0, call->args);
    state.counters["per_call"] =
        benchmark::Counter(transformCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(SetFieldVec3f1000Calls);

}  // namespace
