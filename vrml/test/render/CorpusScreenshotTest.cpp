// Every world of the shared corpus that comes with a reference screenshot is drawn headless and
// held against it by tolerant measures (ScreenshotCompare.h). A table of the figures goes to
// corpus_screenshots.txt in the working folder; with LUMORA_CORPUS_SHOTS=<folder> each picture
// is written there too, to be looked at beside its reference.
#include "RenderFixture.h"
#include "ScreenshotCompare.h"

#include "vrml/HeadlessContext.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The reference pictures are 16:9; ours are drawn at this size and theirs shrunk to it.
constexpr int kWidth = 160, kHeight = 90;
// The share of worlds that must come out close, in per cent.
constexpr int kMinimumClosePercent = 30;

std::vector<fs::path> worldsWithScreenshots()
{
    std::vector<fs::path> worlds;
    const fs::path corpus = fs::path(sourceDir()) / ".." / "shared" / "corpus" / "castle";
    if (!fs::exists(corpus)) return worlds;
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
        if (entry.path().extension() == ".wrl" && fs::exists(entry.path().string() + "_screenshot.png"))
            worlds.push_back(entry.path());
    std::sort(worlds.begin(), worlds.end());
    return worlds;
}

// A world without a viewpoint is shown whole, as the reference viewer does: the camera backs away
// along +z from the centre of everything until all of it fits.
void showWhole(ViewerOpenGL& viewer, VrmlScene& scene)
{
    if (scene.nViewpoints() > 0) return;
    const auto box = viewer.sceneBounds();
    if (!box) return;
    vrml::Vec3d centre;
    double radius = 0;
    for (int k = 0; k < 3; ++k) {
        centre[k] = (box->first[k] + box->second[k]) / 2;
        radius += (box->second[k] - box->first[k]) * (box->second[k] - box->first[k]) / 4;
    }
    radius = std::sqrt(radius);
    vrml::Camera c;
    c.position = {centre[0], centre[1], centre[2] + radius / std::sin(viewer.fieldOfView() / 2)};
    viewer.setCameraAbsolute(c);
}

TEST(CorpusScreenshotTest, WorldsLookLikeTheirScreenshots)
{
    const std::vector<fs::path> worlds = worldsWithScreenshots();
    ASSERT_GT(worlds.size(), 100u) << "the shared corpus is missing";
    std::string error;
    auto context = vrml::HeadlessContext::create(kWidth, kHeight, &error);
    ASSERT_TRUE(context) << error;
    const char* shots = std::getenv("LUMORA_CORPUS_SHOTS");
    std::ofstream report("corpus_screenshots.txt");
    report << "world\tcoverage\treference coverage\ttile coverage difference\tshape colour difference\tclose\n";
    CapturingSystem messages;   // the corpus's own warnings stay out of the test log
    int close = 0, drawn = 0;
    for (const fs::path& world : worlds) {
        VrmlScene scene(world.string());
        try {
            scene.open();
            scene.update();
        } catch (const std::exception&) {
            report << world.filename().string() << "\tdoes not load\n";
            continue;
        }
        ViewerOpenGL viewer(&scene);
        viewer.resize(kWidth, kHeight);
        showWhole(viewer, scene);
        ASSERT_TRUE(viewer.draw(kWidth, kHeight)) << world << ": " << viewer.error();
        ++drawn;
        const std::vector<std::uint8_t> rgba = context->readPixels();
        RgbImage ours{kWidth, kHeight, std::vector<std::uint8_t>(static_cast<std::size_t>(kWidth) * kHeight * 3)};
        for (std::size_t i = 0; i < static_cast<std::size_t>(kWidth) * kHeight; ++i)
            for (int k = 0; k < 3; ++k) ours.rgb[i * 3 + k] = rgba[i * 4 + k];
        const std::optional<RgbImage> reference = readPng(world.string() + "_screenshot.png");
        ASSERT_TRUE(reference) << world;
        const Similarity s = compare(ours, shrink(*reference, kWidth, kHeight));
        close += s.close();
        const std::string name = fs::relative(world, world.parent_path().parent_path()).string();
        report << name << "\t" << s.coverage << "\t" << s.referenceCoverage << "\t" << s.tileCoverage << "\t" << s.shapeColour << "\t"
               << (s.close() ? "yes" : "no") << "\n";
        if (shots) {
            std::string file = name;
            std::replace(file.begin(), file.end(), '/', '_');
            vrml::writePng(std::string(shots) + "/" + file + ".png", kWidth, kHeight, rgba, &error);
        }
    }
    report << "close: " << close << " of " << drawn << "\n";
    std::printf("corpus: %d of %d drawn worlds close to their screenshots\n", close, drawn);
    EXPECT_GE(drawn, static_cast<int>(worlds.size()) - 5) << "worlds that did not load";
    // A floor, raised as the renderer learns more (textures, text): it catches a renderer that
    // breaks many worlds at once.
    EXPECT_GE(close * 100, drawn * kMinimumClosePercent) << "see corpus_screenshots.txt";
}

}  // namespace
