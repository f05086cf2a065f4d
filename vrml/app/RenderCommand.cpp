// lumora-render WORLD OUT.png [WIDTH HEIGHT]: draws a world headless from its bound viewpoint and
// writes the picture. The Python front end's `render` command runs this program.
#include "vrml/HeadlessContext.h"
#include "vrml/ViewerOpenGL.h"
#include "vrml/VrmlScene.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: lumora-render WORLD OUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    int width = 640, height = 480;
    if (argc == 5) {
        width = std::atoi(argv[3]);
        height = std::atoi(argv[4]);
    }
    std::string error;
    auto context = vrml::HeadlessContext::create(width, height, &error);
    if (!context) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    try {
        VrmlScene scene(argv[1]);
        scene.open();
        scene.update();
        ViewerOpenGL viewer(&scene);
        if (!viewer.draw(width, height)) {
            std::fprintf(stderr, "%s\n", viewer.error().c_str());
            return 1;
        }
        if (!vrml::writePng(argv[2], width, height, context->readPixels(), &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
