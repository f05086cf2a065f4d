// RenderFixture: a world written to a temporary file, loaded, and drawn headless into a small
// off-screen picture whose pixels the tests read.
#pragma once

#include "support/CapturingSystem.h"
#include "support/TempWorld.h"

#include "vrml/HeadlessContext.h"
#include "vrml/ViewerOpenGL.h"
#include "vrml/VrmlScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct Rgb {
    int r, g, b;
    friend std::ostream& operator<<(std::ostream& os, const Rgb& c)
    {
        return os << "(" << c.r << " " << c.g << " " << c.b << ")";
    }
};

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;   // rows from the top
    Rgb at(int x, int y) const
    {
        const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        return {p[0], p[1], p[2]};
    }
};

inline bool near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline int brightness(const Rgb& c) { return c.r + c.g + c.b; }

// Loads a world and keeps the context, scene and viewer together (the viewer goes first, the
// context last: the viewer's GL objects are released while the context is still there).
class RenderedWorld {
public:
    explicit RenderedWorld(const std::string& worldText, int width = 64, int height = 64)
        : RenderedWorld(width, height)
    {
        load(folder_.write("world.wrl", "#VRML V2.0 utf8\n" + worldText));
    }
    RenderedWorld(int width, int height, const std::string& fileName) : RenderedWorld(width, height)
    {
        load(fileName);
    }
    // A world with files beside it (images, inlined worlds), each {name, bytes}.
    RenderedWorld(const std::string& worldText, const std::vector<std::pair<std::string, std::string>>& files,
                  int width = 64, int height = 64)
        : RenderedWorld(width, height)
    {
        for (const auto& [name, bytes] : files) folder_.write(name, bytes);
        load(folder_.write("world.wrl", "#VRML V2.0 utf8\n" + worldText));
    }

    // Draws a frame and reads it back; an empty picture when there is no GL context here (the test
    // then fails: these machines always have one).
    Picture draw()
    {
        Picture picture;
        if (!context_ || !viewer_) {
            ADD_FAILURE() << "no headless GL context: " << error_;
            return picture;
        }
        if (!viewer_->draw(width_, height_)) {
            ADD_FAILURE() << "draw failed: " << viewer_->error();
            return picture;
        }
        picture.width = width_;
        picture.height = height_;
        picture.rgba = context_->readPixels();
        return picture;
    }

    VrmlScene& scene() { return *scene_; }
    ViewerOpenGL& viewer() { return *viewer_; }
    CapturingSystem& messages() { return system_; }
    bool ready() const { return viewer_ != nullptr; }

private:
    RenderedWorld(int width, int height) : width_(width), height_(height)
    {
        context_ = vrml::HeadlessContext::create(width, height, &error_);
    }
    void load(const std::string& fileName)
    {
        scene_ = std::make_unique<VrmlScene>(fileName);
        scene_->open();
        scene_->update();
        if (context_) viewer_ = std::make_unique<ViewerOpenGL>(scene_.get());
    }

    CapturingSystem system_;
    TempFolder folder_;
    int width_, height_;
    std::string error_;
    std::unique_ptr<vrml::HeadlessContext> context_;
    std::unique_ptr<VrmlScene> scene_;
    std::unique_ptr<ViewerOpenGL> viewer_;
};
