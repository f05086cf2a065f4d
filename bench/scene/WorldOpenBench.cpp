// Opening and removing a structure-heavy world through the host, as host code does it:
// LMT3LoadScene + LMT3SceneOpen, then LMT3SceneClose + LMT3RemoveScene. The world holds 200,000
// DEF'd groups of Transform > Shape > Appearance > Material + Box (1,000,000 nodes, about 41 MB).
// Counters: nodes/s of the whole open, the memory the open world holds per node (resident set
// in use after the open), and the time of close plus remove.
#include "qlxhost.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int groupCount = 200'000;
constexpr int nodesPerGroup = 5;

std::string tarnviewPath() {
    const char* dir = std::getenv("LUMORA_MODULE_DIR");
    return std::string(dir != nullptr ? dir : LUMORA_DEFAULT_MODULE_DIR) + "/tarnview.qlx";
}

// Heap bytes in use (chunks handed out, mapped ones included): unlike the resident set it drops
// again when a world is removed, so every iteration measures its own world.
long heapBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

// The world file, written once per process and removed at exit.
class GroupWorldFile {
public:
    GroupWorldFile() {
        name_ = (std::filesystem::temp_directory_path() / ("lumora-open-bench-" + std::to_string(getpid()) + ".wrl")).string();
        std::ofstream out(name_);
        out << "#VRML V2.0 utf8\n";
        char line[512];
        for (int i = 0; i < groupCount; ++i) {
            const float a = static_cast<float>(i % 997) * 0.01f;
            std::snprintf(line, sizeof line,
                          "DEF G%d Transform { translation %.3f %.3f %.3f rotation 0 1 0 %.4f\n"
                          "  children Shape { appearance Appearance { material Material { diffuseColor %.3f %.3f %.3f } }\n"
                          "    geometry Box { size %.2f %.2f %.2f } } }\n",
                          i, a, a * 2, -a, a * 0.1, a / 10, 0.5, 1 - a / 10, 1 + a, 1.0, 2 - a / 10);
            out << line;
        }
    }
    ~GroupWorldFile() { std::filesystem::remove(name_); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

const GroupWorldFile& worldFile() {
    static const GroupWorldFile file;
    return file;
}

qlx::ArrayPtr call1(qlx::Module& module, const char* command, const qaArray* argument) {
    qlx::ArrayPtr name(qaCreateString(command));
    const qaArray* args[] = {name.get(), argument};
    return qlx::ArrayPtr(qlx::duplicateArray(module.call(1, args)[0].get()));
}

void call0(qlx::Module& module, const char* command, const qaArray* argument) {
    qlx::ArrayPtr name(qaCreateString(command));
    const qaArray* args[] = {name.get(), argument};
    module.call(0, args);
}

void OpenAndRemoveGroupWorld(benchmark::State& state) {
    const std::shared_ptr<qlx::Module> tarnview = qlx::Module::load(tarnviewPath());
    const qlx::ArrayPtr file(qaCreateString(worldFile().name().c_str()));
    double openSeconds = 0, closeSeconds = 0, bytesPerNode = 0;
    for (auto _ : state) {
        const long before = heapBytesInUse();
        const auto start = std::chrono::steady_clock::now();
        const qlx::ArrayPtr world = call1(*tarnview, "LMT3LoadScene", file.get());
        call0(*tarnview, "LMT3SceneOpen", world.get());
        const auto opened = std::chrono::steady_clock::now();
        bytesPerNode += static_cast<double>(heapBytesInUse() - before) / (groupCount * nodesPerGroup);
        call0(*tarnview, "LMT3SceneClose", world.get());
        call0(*tarnview, "LMT3RemoveScene", world.get());
        const auto removed = std::chrono::steady_clock::now();
        openSeconds += std::chrono::duration<double>(opened - start).count();
        closeSeconds += std::chrono::duration<double>(removed - opened).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_nodes_per_s"] = groupCount * nodesPerGroup / (openSeconds / n);
    state.counters["open_s"] = openSeconds / n;
    state.counters["close_remove_s"] = closeSeconds / n;
    state.counters["bytes_per_node"] = bytesPerNode / n;
}
BENCHMARK(OpenAndRemoveGroupWorld)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
