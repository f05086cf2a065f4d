// The cost of VrmlScene::update(): animating worlds (TimeSensor -> PositionInterpolator ->
// Transform chains) and large worlds in which nothing changes.
#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlNodeType.h"
#include "vrml/VrmlScene.h"
#include "vrml/fields.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Dereferences the lookup result without a check, so type must name a builtin node type.
VrmlNodePtr make(VrmlScene& scene, const char* type) {
    return (*VrmlNodeTypeRegistry::builtins().find(type))->newNode(&scene);
}

// n chains TimeSensor -> PositionInterpolator -> Transform { Shape { Box } }, all running.
void addAnimations(VrmlScene& scene, std::vector<VrmlNodePtr>& top, int n) {
    for (int i = 0; i < n; ++i) {
        VrmlNodePtr clock = make(scene, "TimeSensor");
        clock->setField("loop", VrmlSFBool(true));
        // Intervals spread from 1.0 s for i = 0 to 1.999 s for i = 999, so the clocks drift out of
        // phase.
        clock->setField("cycleInterval", VrmlSFTime(1.0 + i * 0.001));
        VrmlNodePtr mover = make(scene, "PositionInterpolator");
        mover->setField("key", VrmlMFFloat({0.f, 0.5f, 1.f}));
        // Three vec3 key values, nine floats, one per key. Chain i moves from the origin to (i, 1,
        // 0) at mid-cycle and back.
        mover->setField("keyValue", VrmlMFVec3f({0, 0, 0, float(i), 1, 0, 0, 0, 0}));
        VrmlNodePtr shape = make(scene, "Shape");
        shape->setField("geometry", VrmlSFNode(make(scene, "Box")));
        VrmlNodePtr moved = make(scene, "Transform");
        moved->setField("children", VrmlMFNode({shape}));
        // Only clock, mover and moved go to the top level; the Shape reaches the scene as moved's
        // child.
        clock->addRoute("fraction_changed", mover, "set_fraction");
        mover->addRoute("value_changed", moved, "set_translation");
        top.insert(top.end(), {clock, mover, moved});
    }
}

// Static content: groups of Transform { Shape { Appearance { Material } Box } }, 5 nodes each.
void addStatic(VrmlScene& scene, std::vector<VrmlNodePtr>& top, int nodes) {
    // One group per 5 nodes, with any remainder dropped: 100,000 gives 20,000 Transforms.
    for (int i = 0; i < nodes / 5; ++i) {
        VrmlNodePtr appearance = make(scene, "Appearance");
        appearance->setField("material", VrmlSFNode(make(scene, "Material")));
        VrmlNodePtr shape = make(scene, "Shape");
        shape->setField("appearance", VrmlSFNode(appearance));
        shape->setField("geometry", VrmlSFNode(make(scene, "Box")));
        VrmlNodePtr t = make(scene, "Transform");
        t->setField("translation", VrmlSFVec3f(float(i), 0, 0));
        t->setField("children", VrmlMFNode({shape}));
        top.push_back(t);
    }
}

// TimeSensors that start far in the future: each costs a check per frame and nothing more.
void addIdleClocks(VrmlScene& scene, std::vector<VrmlNodePtr>& top, int n) {
    for (int i = 0; i < n; ++i) {
        VrmlNodePtr clock = make(scene, "TimeSensor");
        // A start time of 1e9 s lies far beyond any t the loops reach.
        clock->setField("startTime", VrmlSFTime(1e9));
        top.push_back(clock);
    }
}

// Installs the nodes as root children and runs one update at t = 0, so that first update is
// outside the timed loop.
void install(VrmlScene& scene, std::vector<VrmlNodePtr> top) {
    scene.getRoot()->setField("children", VrmlMFNode(std::move(top)));
    scene.getRoot()->addToScene(&scene, scene.urlDoc()->url());
    scene.setTime(0.0);
    scene.update();
}

void BM_UpdateAnimatedInterpolators(benchmark::State& state) {
    VrmlScene scene("bench-animated.wrl");
    std::vector<VrmlNodePtr> top;
    // range(0) is the chain count; 1000 chains add 3,000 top-level nodes.
    addAnimations(scene, top, static_cast<int>(state.range(0)));
    install(scene, std::move(top));
    double t = 0.0;
    for (auto _ : state) {
        t += 0.02;
        scene.setTime(t);
        benchmark::DoNotOptimize(scene.update());
    }
    // Counts interpolations per second: iterations × chains, as each update advances every chain
    // once.
    state.counters["interpolations/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateAnimatedInterpolators)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_UpdateIdleWorld(benchmark::State& state) {
    VrmlScene scene("bench-idle.wrl");
    std::vector<VrmlNodePtr> top;
    addStatic(scene, top, static_cast<int>(state.range(0)));
    // range(1) is the number of idle TimeSensors added after the static groups.
    addIdleClocks(scene, top, static_cast<int>(state.range(1)));
    install(scene, std::move(top));
    double t = 0.0;
    for (auto _ : state) {
        t += 0.02;
        scene.setTime(t);
        benchmark::DoNotOptimize(scene.update());
    }
}
// The same 100,000 static nodes with 10 and then 1,000 idle clocks.
BENCHMARK(BM_UpdateIdleWorld)->Args({100000, 10})->Args({100000, 1000})->Unit(benchmark::kMicrosecond);

}  // namespace
