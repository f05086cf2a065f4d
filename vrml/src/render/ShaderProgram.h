// ShaderProgram: the one GLSL program that draws every shape, evaluating the VRML97 lighting
// equation per fragment over the lights that reach it (the headlight among them), and the fog.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <string>

namespace vrml::render {

constexpr int kMaxLights = 8;

// Compiles and links a program from GLSL sources in the current context; 0, with error saying why,
// when that fails.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

class ShaderProgram {
public:
    // Compiles and links the program in the current context; valid() tells whether it worked and
    // error() says why not. The instanced program draws many primitives in one call, each with its
    // own placement and material from per-instance attributes.
    explicit ShaderProgram(bool instanced = false);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    bool valid() const { return program_ != 0; }
    const std::string& error() const { return error_; }
    GLuint id() const { return program_; }

    // Uniform locations, looked up once.
    struct Locations {
        GLint view, modelView, projection, normalMatrix;
        GLint lit, useVertexColor;
        GLint diffuse, emissive, specular, ambientIntensity, shininess, transparency;
        GLint lightCount, lightKind, lightDirection, lightPosition, lightColor, lightIntensity, lightAmbient;
        GLint lightAttenuation, lightRadius, lightBeamWidth, lightCutOff;
        GLint fogKind, fogColor, fogRange;
    };
    const Locations& at() const { return at_; }

private:
    GLuint program_ = 0;
    std::string error_;
    Locations at_{};
};

}  // namespace vrml::render
