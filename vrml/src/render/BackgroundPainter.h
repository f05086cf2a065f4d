// BackgroundPainter: the bound Background behind everything — the sky's and the ground's colour
// bands, evaluated per pixel from the viewing direction, so the bands are exact at any size, and
// over them the six panorama images on a cube around the eye (their alpha lets the bands through).
#pragma once

#include "vrml/Matrix4x4.h"

#include <epoxy/gl.h>

#include <string>

class VrmlNode;

namespace vrml::render {

class TextureCache;

class BackgroundPainter {
public:
    BackgroundPainter();
    ~BackgroundPainter();
    BackgroundPainter(const BackgroundPainter&) = delete;
    BackgroundPainter& operator=(const BackgroundPainter&) = delete;

    bool valid() const { return program_ != 0; }
    const std::string& error() const { return error_; }

    // Fills the viewport with background's bands as seen through the camera's rotation (view, with
    // its translation ignored) and projection; the bands turn with the Background's own coordinate
    // system. Without a Background the picture is black.
    // With textures, the panorama images come from there.
    void paint(VrmlNode* background, const Matrix4x4& view, const Matrix4x4& projection, TextureCache* textures);

private:
    void paintPanorama(VrmlNode& background, const float eyeToLocal[9], const Matrix4x4& projection,
                       TextureCache& textures);

    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLuint panoramaProgram_ = 0;
    GLuint panoramaArray_ = 0, panoramaBuffer_ = 0;
    std::string error_;
};

}  // namespace vrml::render
