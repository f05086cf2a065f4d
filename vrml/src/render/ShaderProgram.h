// ShaderProgram: the one GLSL program that draws every shape, evaluating the VRML97 lighting
// equation per fragment over the directional lights in scope (the headlight among them).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <string>

namespace vrml::render {

constexpr int kMaxLights = 8;

class ShaderProgram {
public:
    // Compiles and links the program in the current context; valid() tells whether it worked and
    // error() says why not.
    ShaderProgram();
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    bool valid() const { return program_ != 0; }
    const std::string& error() const { return error_; }
    GLuint id() const { return program_; }

    // Uniform locations, looked up once.
    struct Locations {
        GLint modelView, projection, normalMatrix;
        GLint lit, useVertexColor;
        GLint diffuse, emissive, specular, ambientIntensity, shininess, transparency;
        GLint lightCount, lightDirection, lightColor, lightIntensity, lightAmbient;
    };
    const Locations& at() const { return at_; }

private:
    GLuint program_ = 0;
    std::string error_;
    Locations at_{};
};

}  // namespace vrml::render
