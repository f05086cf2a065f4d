#include "ShaderProgram.h"

#include <vector>

namespace vrml::render {
namespace {

const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 color;
layout(location = 3) in vec2 texCoord;
uniform mat3 textureMatrix;
out vec2 textureCoord;
uniform mat4 modelView;
uniform mat4 projection;
uniform mat3 normalMatrix;
out vec3 eyePosition;
out vec3 eyeNormal;
out vec3 vertexColor;
void main() {
    vec4 p = modelView * vec4(position, 1.0);
    eyePosition = p.xyz;
    eyeNormal = normalMatrix * normal;
    vertexColor = color;
    textureCoord = (textureMatrix * vec3(texCoord, 1.0)).xy;
    gl_Position = projection * p;
}
)";

// Lights shine along lightDirection (eye coordinates). The viewer looks from the eye's origin, so
// the direction towards it is -eyePosition.
const char* kFragmentSource = R"(#version 330 core
in vec3 eyePosition;
in vec3 eyeNormal;
in vec3 vertexColor;
uniform bool lit;
uniform bool useVertexColor;
uniform vec3 diffuse;
uniform vec3 emissive;
uniform vec3 specular;
uniform float ambientIntensity;
uniform float shininess;
uniform float transparency;
uniform int lightCount;
uniform vec3 lightDirection[8];
uniform vec3 lightColor[8];
uniform float lightIntensity[8];
uniform float lightAmbient[8];
out vec4 fragColor;
// A grey texture (1 or 2 components) scales the diffuse colour, a coloured one replaces it; the
// texture's alpha, when it has one, replaces the material's.
in vec2 textureCoord;
uniform int textureComponents;   // 0: untextured
uniform sampler2D textureImage;
void applyTexture(inout vec3 base, inout float alpha) {
    if (textureComponents == 0) return;
    vec4 t = texture(textureImage, textureCoord);
    base = textureComponents <= 2 ? base * t.r : t.rgb;
    if (textureComponents == 2 || textureComponents == 4) alpha = t.a;
}
void main() {
    vec3 base = useVertexColor ? vertexColor : diffuse;
    float alpha = 1.0 - transparency;
    if (!lit) {
        base = useVertexColor ? vertexColor : vec3(1.0);
        applyTexture(base, alpha);
        fragColor = vec4(base, alpha);
        return;
    }
    applyTexture(base, alpha);
    vec3 n = normalize(eyeNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(-eyePosition);
    vec3 sum = emissive;
    for (int i = 0; i < lightCount; ++i) {
        vec3 l = normalize(-lightDirection[i]);
        vec3 h = normalize(l + v);
        float nl = max(dot(n, l), 0.0);
        float nh = nl > 0.0 ? max(dot(n, h), 0.0) : 0.0;
        vec3 ambient = lightAmbient[i] * base * ambientIntensity;
        vec3 direct = lightIntensity[i] * (base * nl + specular * pow(nh, max(shininess * 128.0, 1.0)));
        sum += lightColor[i] * (ambient + direct);
    }
    fragColor = vec4(clamp(sum, 0.0, 1.0), alpha);
}
)";

GLuint compile(GLenum kind, const char* source, std::string& error)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("shader compile failed: ") + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::ShaderProgram()
{
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexSource, error_);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kFragmentSource, error_) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error_ = std::string("shader link failed: ") + log;
        glDeleteProgram(program);
        return;
    }
    program_ = program;
    auto u = [program](const char* name) { return glGetUniformLocation(program, name); };
    at_ = {u("modelView"), u("projection"), u("normalMatrix"), u("lit"), u("useVertexColor"),
           u("diffuse"), u("emissive"), u("specular"), u("ambientIntensity"), u("shininess"),
           u("transparency"), u("lightCount"), u("lightDirection"), u("lightColor"),
           u("lightIntensity"), u("lightAmbient")};
}

ShaderProgram::~ShaderProgram()
{
    if (program_) glDeleteProgram(program_);
}

}  // namespace vrml::render
