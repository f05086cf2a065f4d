// Parsing speed and memory of the scene library:
//  - a numeric world of about 100 MB (20 IndexedFaceSets of 100,000 points and faces) against a
//    bare scan of the same bytes that only tokenizes and converts every number with from_chars;
//  - a structure world of 200,000 DEF'd Transform/Shape/Appearance/Material/Box groups (one million
//    nodes), in nodes per second;
//  - the heap that the numeric world's nodes keep, against its raw numeric payload.
// The worlds are generated into /tmp on first use.
#include "parser/LoadContext.h"
#include "parser/VrmlParser.h"
#include "vrml/Doc2.h"
#include "vrml/System.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlScene.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace {

constexpr int kFaceSets = 20;
constexpr int kPointsPerSet = 100000;
constexpr int kGroups = 200000;

class QuietSystem : public System {
public:
    void vwarn(const char*, va_list) override {}
    void vinform(const char*, va_list) override {}
};

std::string generateNumericWorld()
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    std::uniform_int_distribution<int> index(0, kPointsPerSet - 1);
    std::string text = "#VRML V2.0 utf8\n# Generated: 20 IndexedFaceSets of 100000 points and faces.\n";
    text.reserve(110u << 20);
    char buffer[32];
    for (int s = 0; s < kFaceSets; ++s) {
        text += "Shape {\n  geometry IndexedFaceSet {\n    coord Coordinate {\n      point [\n";
        for (int p = 0; p < kPointsPerSet; ++p) {
            text += "  ";
            for (int k = 0; k < 3; ++k) {
                // Four decimals, as exporters usually write them.
                const float value = std::round(coordinate(random) * 1e4f) / 1e4f;
                auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
                text.append(buffer, r.ptr);
                text += k < 2 ? ' ' : ',';
            }
            text += '\n';
        }
        text += "      ]\n    }\n    coordIndex [\n";
        for (int f = 0; f < kPointsPerSet; ++f) {
            text += "  ";
            for (int k = 0; k < 3; ++k) {
                auto r = std::to_chars(buffer, buffer + sizeof buffer, index(random));
                text.append(buffer, r.ptr);
                text += ' ';
            }
            text += "-1,\n";
        }
        text += "    ]\n  }\n}\n";
    }
    return text;
}

// Each group a DEF'd Transform over a Shape, its Appearance, Material and Box; with everyNodeNamed
// every one of the five nodes has a DEF name of its own.
std::string structureText(bool everyNodeNamed)
{
    std::string text = "#VRML V2.0 utf8\n# Generated: 200000 DEF'd Transform/Shape/Appearance/Material/Box groups.\n";
    text.reserve(60u << 20);
    for (int g = 0; g < kGroups; ++g) {
        const std::string n = std::to_string(g);
        auto def = [&](const char* prefix) { return everyNodeNamed ? "DEF " + std::string(prefix) + n + " " : std::string(); };
        text += "DEF T" + n + " Transform { translation " + std::to_string(g % 100) + " 0 " + std::to_string(g / 100) +
                " children " + def("S") + "Shape { appearance " + def("A") + "Appearance { material " + def("M") +
                "Material { diffuseColor 1 0.5 0 } } geometry " + def("B") + "Box { size 1 2 1 } } }\n";
    }
    return text;
}

std::string generateStructureWorld() { return structureText(false); }
std::string generateNamedStructureWorld() { return structureText(true); }

// The world's text, written to /tmp once (kept as it is when it already holds the same text).
const std::string& world(const char* fileName, std::string (*generate)())
{
    static std::map<std::string, std::string> cache;
    std::string& text = cache[fileName];
    if (!text.empty()) return text;
    const std::string path = std::string("/tmp/") + fileName;
    std::ifstream in(path, std::ios::binary);
    std::string existing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text = generate();
    if (existing != text) std::ofstream(path, std::ios::binary) << text;
    return text;
}

const std::string& numericWorld() { return world("lumora_bench_numeric.wrl", &generateNumericWorld); }
const std::string& structureWorld() { return world("lumora_bench_structure.wrl", &generateStructureWorld); }
const std::string& namedStructureWorld() { return world("lumora_bench_structure_named.wrl", &generateNamedStructureWorld); }

// Parses text; the parsed world is handed back so that its destruction stays out of the timing.
std::unique_ptr<vrml::detail::ParsedDocument> parseText(const std::string& text, std::size_t* nodes = nullptr)
{
    static QuietSystem quiet;
    theSystem = &quiet;
    vrml::detail::LoadContext context;
    context.loadInlines = false;
    auto parsed = std::make_unique<vrml::detail::ParsedDocument>(
        vrml::detail::parseDocumentText(text, Doc2("/tmp/bench.wrl"), context));
    if (nodes) *nodes = context.nodesCreated;
    return parsed;
}

// The yardstick: every token found, every number converted, nothing kept.
double bareScan(const std::string& text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    double sum = 0;
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',') {
            ++p;
        } else if (c == '#') {
            while (p < end && *p != '\n') ++p;
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            float v = 0;
            if (c == '+') ++p;
            auto r = std::from_chars(p, end, v);
            if (r.ec != std::errc()) ++p;
            else p = r.ptr;
            sum += v;
        } else if (c == '{' || c == '}' || c == '[' || c == ']') {
            ++p;
        } else if (c == '"') {
            ++p;
            while (p < end && *p != '"') p += *p == '\\' ? 2 : 1;
            ++p;
        } else {
            while (p < end && !(*p == ' ' || *p == '\t' || *p == '\n' || *p == '{' || *p == '}' || *p == '[' || *p == ']' ||
                                *p == ',' || *p == '.'))
                ++p;
            if (p < end && *p == '.') ++p;
        }
    }
    return sum;
}

void BM_BareScanNumericWorld(benchmark::State& state)
{
    const std::string& text = numericWorld();
    for (auto _ : state) benchmark::DoNotOptimize(bareScan(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ParseNumericWorld(benchmark::State& state)
{
    const std::string& text = numericWorld();
    for (auto _ : state) {
        auto parsed = parseText(text);
        state.PauseTiming();
        parsed.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The whole of opening a world: reading the file from /tmp, parsing, attaching to the scene.
void BM_OpenNumericWorldFile(benchmark::State& state)
{
    const std::string& text = numericWorld();
    static QuietSystem quiet;
    theSystem = &quiet;
    for (auto _ : state) {
        VrmlScene scene("/tmp/lumora_bench_numeric.wrl");
        scene.open();
        benchmark::DoNotOptimize(scene.getRoot());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void parseStructure(benchmark::State& state, const std::string& text)
{
    std::size_t nodes = 0;
    for (auto _ : state) {
        auto parsed = parseText(text, &nodes);
        state.PauseTiming();
        parsed.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(nodes));
    state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_ParseStructureWorld(benchmark::State& state) { parseStructure(state, structureWorld()); }
// The same world with a million DEF names: the name table's cost shows.
void BM_ParseStructureWorldAllNamed(benchmark::State& state) { parseStructure(state, namedStructureWorld()); }

// Heap kept by the parsed numeric world, against the payload of its numbers (4 bytes each: 3 per
// point, 4 per face with its -1).
void BM_NumericWorldMemory(benchmark::State& state)
{
    const std::string& text = numericWorld();
    static QuietSystem quiet;
    theSystem = &quiet;
    const double payload = static_cast<double>(kFaceSets) * kPointsPerSet * (3 + 4) * 4.0;
    double kept = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        vrml::detail::LoadContext context;
        context.loadInlines = false;
        vrml::detail::ParsedDocument parsed = vrml::detail::parseDocumentText(text, Doc2("/tmp/bench.wrl"), context);
        malloc_trim(0);
        kept = static_cast<double>(mallinfo2().uordblks - before);
        benchmark::DoNotOptimize(parsed.roots.data());
    }
    state.counters["payload_MB"] = payload / 1e6;
    state.counters["kept_MB"] = kept / 1e6;
    state.counters["kept_per_payload"] = kept / payload;
}

}  // namespace

BENCHMARK(BM_BareScanNumericWorld)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ParseNumericWorld)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OpenNumericWorldFile)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ParseStructureWorld)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ParseStructureWorldAllNamed)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_NumericWorldMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
