/*
 * Builds the GLSL programs the drawer uses and records their uniform locations. Two vertex
 * shaders, one taking the material from uniforms and one from per-instance attributes, fill the
 * same outputs, so a single fragment shader applies the texture, the VRML97 lighting equation and
 * fog for both. The ShaderProgram constructor compiles and links the chosen pair through
 * buildProgram and, on success, stores every uniform location in at_; on failure it keeps the
 * error text.
 */
#include "ShaderProgram.h"

#include <vector>

namespace vrml::render {
namespace {

// Vertex shaders hand the material on to the fragments: from uniforms for a shape drawn on its own,
// from per-instance attributes for the many primitives drawn in one call.
const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 color;
layout(location = 3) in vec2 texCoord;
uniform mat3 textureMatrix;
uniform mat4 modelView;
uniform mat4 projection;
uniform mat3 normalMatrix;
uniform vec3 diffuse;
uniform vec3 emissive;
uniform vec3 specular;
uniform float ambientIntensity;
uniform float shininess;
out vec3 eyePosition;
out vec3 eyeNormal;
out vec3 vertexColor;
out vec2 textureCoord;
flat out vec3 materialDiffuse;
flat out vec3 materialEmissive;
flat out vec3 materialSpecular;
flat out vec2 materialTerms;   // ambientIntensity, shininess
void main() {
    vec4 p = modelView * vec4(position, 1.0);
    eyePosition = p.xyz;
    eyeNormal = normalMatrix * normal;
    vertexColor = color;
    textureCoord = (textureMatrix * vec3(texCoord, 1.0)).xy;
    materialDiffuse = diffuse;
    materialEmissive = emissive;
    materialSpecular = specular;
    materialTerms = vec2(ambientIntensity, shininess);
    gl_Position = projection * p;
}
)";

// Each instance: its model matrix (three rows), the inverse transpose of its upper 3×3 (three rows)
// and its material.
const char* kInstancedVertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 color;
layout(location = 3) in vec2 texCoord;
layout(location = 4) in vec4 modelRow0;
layout(location = 5) in vec4 modelRow1;
layout(location = 6) in vec4 modelRow2;
layout(location = 7) in vec3 normalRow0;
layout(location = 8) in vec3 normalRow1;
layout(location = 9) in vec3 normalRow2;
layout(location = 10) in vec3 instanceDiffuse;
layout(location = 11) in vec3 instanceEmissive;
layout(location = 12) in vec3 instanceSpecular;
layout(location = 13) in vec2 instanceTerms;
uniform mat4 view;
uniform mat4 projection;
out vec3 eyePosition;
out vec3 eyeNormal;
out vec3 vertexColor;
out vec2 textureCoord;
flat out vec3 materialDiffuse;
flat out vec3 materialEmissive;
flat out vec3 materialSpecular;
flat out vec2 materialTerms;
void main() {
    textureCoord = texCoord;   // instances are untextured
    vec4 local = vec4(position, 1.0);
    vec4 world = vec4(dot(modelRow0, local), dot(modelRow1, local), dot(modelRow2, local), 1.0);
    vec3 worldNormal = vec3(dot(normalRow0, normal), dot(normalRow1, normal), dot(normalRow2, normal));
    vec4 p = view * world;
    eyePosition = p.xyz;
    eyeNormal = mat3(view) * worldNormal;   // the view only turns and moves
    vertexColor = color;
    materialDiffuse = instanceDiffuse;
    materialEmissive = instanceEmissive;
    materialSpecular = instanceSpecular;
    materialTerms = instanceTerms;
    gl_Position = projection * p;
}
)";

// The VRML97 lighting equation per fragment, in eye coordinates (the viewer at the origin). Light
// kinds: 0 directional (along lightDirection), 1 point, 2 spot (at lightPosition). Point and spot
// lights reach only as far as their radius and fade by their attenuation; a spot's cone is full
// inside beamWidth and falls off linearly to cutOffAngle. Fog blends towards its colour with the
// distance from the eye: linearly, or exponentially.
const char* kFragmentSource = R"(#version 330 core
in vec3 eyePosition;
in vec3 eyeNormal;
in vec3 vertexColor;
flat in vec3 materialDiffuse;
flat in vec3 materialEmissive;
flat in vec3 materialSpecular;
flat in vec2 materialTerms;
uniform bool lit;
uniform bool useVertexColor;
uniform float transparency;
uniform int lightCount;
uniform int lightKind[8];
uniform vec3 lightDirection[8];
uniform vec3 lightPosition[8];
uniform vec3 lightColor[8];
uniform float lightIntensity[8];
uniform float lightAmbient[8];
uniform vec3 lightAttenuation[8];
uniform float lightRadius[8];
uniform float lightBeamWidth[8];
uniform float lightCutOff[8];
uniform int fogKind;
uniform vec3 fogColor;
uniform float fogRange;
in vec2 textureCoord;
uniform int textureComponents;   // 0: untextured
uniform sampler2D textureImage;
out vec4 fragColor;

// A grey texture (1 or 2 components) scales the diffuse colour, a coloured one replaces it; the
// texture's alpha, when it has one, replaces the material's.
void applyTexture(inout vec3 base, inout float alpha) {
    if (textureComponents == 0) return;
    vec4 t = texture(textureImage, textureCoord);
    base = textureComponents <= 2 ? base * t.r : t.rgb;
    if (textureComponents == 2 || textureComponents == 4) alpha = t.a;
}

vec3 lighting(vec3 base) {
    vec3 n = normalize(eyeNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(-eyePosition);
    vec3 sum = materialEmissive;
    for (int i = 0; i < lightCount; ++i) {
        vec3 l;
        float reach = 1.0;
        if (lightKind[i] == 0) {
            l = normalize(-lightDirection[i]);
        } else {
            vec3 toLight = lightPosition[i] - eyePosition;
            float d = length(toLight);
            if (d > lightRadius[i]) continue;
            l = toLight / max(d, 1e-6);
            vec3 a = lightAttenuation[i];
            reach = 1.0 / max(a.x + a.y * d + a.z * d * d, 1.0);
            if (lightKind[i] == 2) {
                float angle = acos(clamp(dot(-l, normalize(lightDirection[i])), -1.0, 1.0));
                if (angle >= lightCutOff[i]) continue;
                if (angle > lightBeamWidth[i])
                    reach *= (angle - lightCutOff[i]) / (lightBeamWidth[i] - lightCutOff[i]);
            }
        }
        vec3 h = normalize(l + v);
        float nl = max(dot(n, l), 0.0);
        float nh = nl > 0.0 ? max(dot(n, h), 0.0) : 0.0;
        vec3 ambient = lightAmbient[i] * base * materialTerms.x;
        vec3 direct = lightIntensity[i] * (base * nl + materialSpecular * pow(nh, max(materialTerms.y * 128.0, 1.0)));
        sum += reach * lightColor[i] * (ambient + direct);
    }
    return sum;
}

vec3 fogged(vec3 color) {
    if (fogKind == 0 || fogRange <= 0.0) return color;
    float d = length(eyePosition);
    float f = fogKind == 1 ? clamp(d / fogRange, 0.0, 1.0)
                           : (d >= fogRange ? 1.0 : 1.0 - exp(-d / (fogRange - d)));
    return mix(color, fogColor, f);
}

void main() {
    float alpha = 1.0 - transparency;
    vec3 base = lit ? (useVertexColor ? vertexColor : materialDiffuse) : (useVertexColor ? vertexColor : vec3(1.0));
    applyTexture(base, alpha);
    vec3 color = lit ? lighting(base) : base;
    fragColor = vec4(fogged(clamp(color, 0.0, 1.0)), alpha);
}
)";

// On failure error gets the driver's log, the shader is deleted and 0 is returned, so callers test
// for zero.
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
        // The reported length counts the terminating null; a size of at least 1 keeps log.data() a
        // valid empty string when the driver reports no log.
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("shader compile failed: ") + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// The fragment stage is compiled only when the vertex stage succeeded, so error holds the first
// failure; any failure returns 0.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error)
{
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragmentSource, error) : 0;
    if (!vs || !fs) {
        // fs is always 0 in this branch, so only the vertex shader can need deleting.
        if (vs) glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting attached shaders only flags them; GL frees them with the program, which keeps
    // working without them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        // The zeroed buffer keeps the log terminated; longer logs are cut at 1023 characters.
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("shader link failed: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Builds the instanced program when instanced is true, otherwise the plain one; both share
// kFragmentSource.
ShaderProgram::ShaderProgram(bool instanced)
{
    // In that fragment shader each light adds reach·colour·(ambient + direct) to the emissive
    // colour. reach is 1/max(a.x + a.y·d + a.z·d², 1), never above 1, and between beamWidth and
    // cutOffAngle a spot scales it linearly: beam 0.5, cut-off 1.0 and angle 0.75 give 0.5. The
    // specular exponent is shininess·128, at least 1, so shininess 0.2 gives 25.6.
    const GLuint program = buildProgram(instanced ? kInstancedVertexSource : kVertexSource, kFragmentSource, error_);
    // On failure at_ is not filled and error_ holds the message.
    if (!program) return;
    program_ = program;
    // A name the program does not use gives -1, and glUniform ignores location -1, so view is -1
    // in the plain program and modelView and normalMatrix in the instanced one.
    auto u = [program](const char* name) { return glGetUniformLocation(program, name); };
    // Fog uses the distance d from the eye after the colour is clamped to [0, 1]: linear fog with
    // range 100 gives 0.5 at d = 50; exponential gives 1 − e^(−d/(range − d)), about 0.632 at d =
    // 50, and full fog from d = range on.
    at_ = {u("view"), u("modelView"), u("projection"), u("normalMatrix"), u("lit"), u("useVertexColor"),
           u("diffuse"), u("emissive"), u("specular"), u("ambientIntensity"), u("shininess"),
           u("transparency"), u("lightCount"), u("lightKind"), u("lightDirection"), u("lightPosition"),
           u("lightColor"), u("lightIntensity"), u("lightAmbient"), u("lightAttenuation"), u("lightRadius"),
           u("lightBeamWidth"), u("lightCutOff"), u("fogKind"), u("fogColor"), u("fogRange")};
}

// Like every GL call, this needs the context that built the program to be current.
ShaderProgram::~ShaderProgram()
{
    if (program_) glDeleteProgram(program_);
}

}  // namespace vrml::render
