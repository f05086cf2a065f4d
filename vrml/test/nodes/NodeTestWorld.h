// Helpers for node and event tests: worlds opened from VRML text, typed access to node values.
#pragma once

#include "vrml/VrmlNode.h"
#include "vrml/VrmlScene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

namespace vrml::test {

// A world read from text (written to a temporary file that is removed again), opened once.
inline std::unique_ptr<VrmlScene> openWorld(std::string_view text) {
    char path[] = "/tmp/lumora-nodes-XXXXXX.wrl";
    const int fd = mkstemps(path, 4);
    if (fd < 0) return nullptr;
    close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        out << "#VRML V2.0 utf8\n" << text;
    }
    auto scene = std::make_unique<VrmlScene>(path);
    try {
        scene->open();
    } catch (...) {
        std::remove(path);
        throw;
    }
    std::remove(path);
    return scene;
}

// The named node of a world; fails the test when it is missing.
inline VrmlNode& nodeOf(VrmlScene& scene, const std::string& name) {
    VrmlNodePtr node = scene.findNode(name);
    if (!node) throw std::runtime_error("no node named " + name);
    return *node;
}

template <typename F>
const F& eventOutAs(const VrmlNode& node, std::string_view name) {
    const VrmlField* f = node.getEventOut(name);
    if (!f) throw std::runtime_error("no eventOut " + std::string(name));
    return dynamic_cast<const F&>(*f);
}

template <typename F>
const F& fieldAs(const VrmlNode& node, std::string_view name) {
    const VrmlField* f = node.getField(name);
    if (!f) throw std::runtime_error("no field " + std::string(name));
    return dynamic_cast<const F&>(*f);
}

// Moves the world's clock to t and runs one update.
inline bool advance(VrmlScene& scene, double t) {
    scene.setTime(t);
    return scene.update();
}

}  // namespace vrml::test
