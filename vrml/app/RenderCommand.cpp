// lumora-render WORLD OUT.png [--size W H] [--viewpoint NAME] [--time SECONDS]: draws a world
// headless and writes the picture. With --frames N (OUT.png may then be left out) it draws N frames
// instead, orbiting the camera once around the scene's centre, writes no picture and prints the
// frame rate as its last line. The Python front end's `render` command runs this program.
#include "vrml/HeadlessContext.h"
#include "vrml/ViewerOpenGL.h"
#include "vrml/VrmlNodeViewpoint.h"
#include "vrml/VrmlSField.h"
#include "vrml/VrmlScene.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

namespace {

// The parsed command line; frames left at 0 means one picture is drawn and written to out.
struct Options {
    std::string world, out, viewpoint;
    int width = 640, height = 480;
    std::optional<double> time;
    int frames = 0;
};

// Accepts only a whole decimal number from 1 to the headless context's maximum side: "640" passes,
// while "0", "" and "640x" fail, leaving out untouched.
bool whole(const char* text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < 1 || v > vrml::HeadlessContext::kMaxSize) return false;
    out = static_cast<int>(v);
    return true;
}

// Options may come in any order around the two positional names; a later repeat of an option
// overwrites the earlier one.
std::optional<Options> parse(int argc, char** argv)
{
    Options o;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option lacking its values fails these tests, and because it starts with "--" it falls
        // through to the final refusal.
        if (a == "--size" && i + 2 < argc) {
            if (!whole(argv[i + 1], o.width) || !whole(argv[i + 2], o.height)) return std::nullopt;
            i += 2;
        } else if (a == "--viewpoint" && i + 1 < argc) {
            o.viewpoint = argv[++i];
        } else if (a == "--time" && i + 1 < argc) {
            char* end = nullptr;
            const double t = std::strtod(argv[++i], &end);
            // Text left after the number, or an infinite or NaN time, makes the whole command line
            // invalid.
            if (end == argv[i] || *end || !std::isfinite(t)) return std::nullopt;
            o.time = t;
        } else if (a == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            // The frame count must lie between 1 and 1,000,000.
            if (end == argv[i] || *end || n < 1 || n > 1'000'000) return std::nullopt;
            o.frames = static_cast<int>(n);
        } else if (positional == 0 && a.rfind("--", 0) != 0) {
            o.world = a, ++positional;
        } else if (positional == 1 && a.rfind("--", 0) != 0) {
            o.out = a, ++positional;
        } else {
            return std::nullopt;
        }
    }
    // Both names are needed, except that the picture may be left out with --frames: "w.wrl
    // --frames 10" is valid, "w.wrl" alone is not.
    if (positional != 2 && !(positional == 1 && o.frames > 0)) return std::nullopt;
    return o;
}

// Draws the frames while the camera orbits the scene's centre about the vertical, waiting for each
// to finish, and prints the rate.
int timeFrames(ViewerOpenGL& viewer, const Options& options)
{
    if (!viewer.draw(options.width, options.height)) {   // compiles the geometry: not timed
        std::fprintf(stderr, "%s\n", viewer.error().c_str());
        return 1;
    }
    // Waiting here keeps the untimed first draw's work out of the measured interval.
    glFinish();
    // With no scene bounds the orbit centres on the origin; otherwise on the midpoint of the
    // bounding box.
    vrml::Vec3d centre{0, 0, 0};
    if (auto box = viewer.sceneBounds())
        for (int k = 0; k < 3; ++k) centre[k] = (box->first[k] + box->second[k]) / 2;
    const vrml::Camera start = viewer.getCameraAbsolute();
    const auto began = std::chrono::steady_clock::now();
    for (int frame = 1; frame <= options.frames; ++frame) {
        // Each frame orbits from the same starting camera by 2π·frame/N, so with N = 4 the angles
        // are 90°, 180°, 270° and 360°, ending where it began.
        vrml::Camera c = start;
        c.orbit(centre, {0, 1, 0}, 2 * 3.14159265358979 * frame / options.frames);
        viewer.setCameraAbsolute(c);
        viewer.draw(options.width, options.height);
        // Waiting on every frame makes the time count finished frames rather than queued commands.
        glFinish();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("frames: %d\nseconds: %.3f\nframes/s: %.2f\n", options.frames, seconds,
                seconds > 0 ? options.frames / seconds : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit status is 2 for a bad command line, 1 for any later failure and 0 on success.
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: lumora-render WORLD OUT.png [--size WIDTH HEIGHT] [--viewpoint NAME] [--time SECONDS]\n"
                             "       lumora-render WORLD [OUT.png] --frames N [--size WIDTH HEIGHT] [--viewpoint NAME]\n");
        return 2;
    }
    std::string error;
    // The context has the picture's size, and its pixels are what writePng saves at the end.
    auto context = vrml::HeadlessContext::create(options->width, options->height, &error);
    if (!context) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    try {
        VrmlScene scene(options->world);
        scene.open();
        // The time is set before the first update, so the world is evaluated at that time.
        if (options->time) scene.setTime(*options->time);
        scene.update();
        if (!options->viewpoint.empty()) {
            VrmlNodeViewpoint* vp = scene.findViewpointByName(options->viewpoint);
            // A viewpoint is looked up by its name first and by its description only when no name
            // matches.
            if (!vp) vp = scene.findViewpointByDescription(options->viewpoint);
            if (!vp) {
                std::fprintf(stderr, "the world has no viewpoint named \"%s\"\n", options->viewpoint.c_str());
                return 1;
            }
            // Binding goes through the set_bind event at the scene's current time, and the update
            // after it makes the binding take effect before the viewer draws.
            vp->eventIn(scene.getTime(), "set_bind", VrmlSFBool(true));
            scene.update();
        }
        ViewerOpenGL viewer(&scene);
        // In timing mode the function returns here, so no picture is written even when OUT.png was
        // given.
        if (options->frames > 0) return timeFrames(viewer, *options);
        if (!viewer.draw(options->width, options->height)) {
            std::fprintf(stderr, "%s\n", viewer.error().c_str());
            return 1;
        }
        if (!vrml::writePng(options->out, options->width, options->height, context->readPixels(), &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
