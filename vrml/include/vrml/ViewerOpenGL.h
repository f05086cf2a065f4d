// ViewerOpenGL: a Viewer that draws its scene into the current OpenGL (3.3 core) context — a
// window's or a HeadlessContext's. GL objects are made on the first draw and released when the
// viewer goes, so the context it draws into must be current then and outlive it.
#pragma once

#include "Viewer.h"

#include <cstddef>
#include <memory>
#include <string>

namespace vrml::render {
class ShaderProgram;
class GeometryCache;
class TextureCache;
}  // namespace vrml::render

class ViewerOpenGL : public Viewer {
public:
    explicit ViewerOpenGL(VrmlScene* scene = nullptr);
    ~ViewerOpenGL() override;

    // Draws the scene (or only the clear colour without one) into the bound framebuffer at
    // width×height; false, with error() saying why, when the shaders cannot be made here.
    bool draw(int width, int height);
    const std::string& error() const { return error_; }

    // Something drawn changed since the last draw.
    bool redrawNeeded() const { return redrawNeeded_; }
    void requestRedraw() override { redrawNeeded_ = true; }

    // The largest side of a texture: larger images are scaled down to it (and to what the OpenGL
    // implementation allows). 0 or less restores the default.
    static constexpr int kDefaultMaxTextureSize = 4096;
    void setMaxTextureSize(int pixels);
    int maxTextureSize() const { return maxTextureSize_; }

    // How many geometry nodes were compiled into vertex buffers so far (rebuilds included).
    std::size_t geometryBuilds() const;

private:
    std::unique_ptr<vrml::render::ShaderProgram> program_;
    std::unique_ptr<vrml::render::GeometryCache> cache_;
    std::unique_ptr<vrml::render::TextureCache> textures_;
    int maxTextureSize_ = kDefaultMaxTextureSize;
    std::string error_;
    bool redrawNeeded_ = true;
};
