// ScreenshotCompare: how close a picture of ours is to a reference screenshot of the same world,
// by tolerant measures that survive other renderers' shading and sampling: the share of pixels
// that are not background, and the mean colour of each tile of a coarse grid.
#pragma once

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;   // rows from the top
    const std::uint8_t* at(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

// An 8-bit RGB or RGBA PNG file as RGB; nothing when it cannot be read.
inline std::optional<RgbImage> readPng(const std::string& file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
    if (image.width > 8192 || image.height > 8192) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    RgbImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return std::nullopt;
    return out;
}

// The picture shrunk to width × height by averaging boxes of pixels.
inline RgbImage shrink(const RgbImage& in, int width, int height)
{
    RgbImage out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int x0 = x * in.width / width, x1 = std::max(x0 + 1, (x + 1) * in.width / width);
            const int y0 = y * in.height / height, y1 = std::max(y0 + 1, (y + 1) * in.height / height);
            double sum[3] = {0, 0, 0};
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx)
                    for (int k = 0; k < 3; ++k) sum[k] += in.at(xx, yy)[k];
            const double n = double(x1 - x0) * (y1 - y0);
            for (int k = 0; k < 3; ++k)
                out.rgb[(static_cast<std::size_t>(y) * width + x) * 3 + k] = static_cast<std::uint8_t>(sum[k] / n + 0.5);
        }
    return out;
}

struct Similarity {
    double coverage = 0, referenceCoverage = 0;   // share of pixels that are not background
    double tileCoverage = 0;   // mean over tiles of how far the tiles' covered shares differ, 0..1
    double shapeColour = 0;    // mean colour distance of tiles both cover mostly, 0..255
    bool close() const
    {
        return std::abs(coverage - referenceCoverage) <= 0.2 && tileCoverage <= 0.25 && shapeColour <= 80;
    }
};

// The background of a picture: its most common colour along the border (coarsely quantised).
inline std::array<int, 3> borderColour(const RgbImage& p)
{
    std::map<int, std::pair<int, std::array<int, 3>>> counts;
    auto take = [&](int x, int y) {
        const std::uint8_t* c = p.at(x, y);
        const int key = (c[0] / 16) << 8 | (c[1] / 16) << 4 | (c[2] / 16);
        auto& entry = counts[key];
        ++entry.first;
        entry.second = {c[0], c[1], c[2]};
    };
    for (int x = 0; x < p.width; ++x) take(x, 0), take(x, p.height - 1);
    for (int y = 0; y < p.height; ++y) take(0, y), take(p.width - 1, y);
    std::pair<int, std::array<int, 3>> best{0, {0, 0, 0}};
    for (const auto& [key, entry] : counts)
        if (entry.first > best.first) best = entry;
    return best.second;
}

// Which pixels are not background.
inline std::vector<bool> coveredPixels(const RgbImage& p)
{
    const std::array<int, 3> bg = borderColour(p);
    std::vector<bool> covered(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* c = p.at(x, y);
            covered[static_cast<std::size_t>(y) * p.width + x] =
                std::abs(c[0] - bg[0]) + std::abs(c[1] - bg[1]) + std::abs(c[2] - bg[2]) > 48;
        }
    return covered;
}

// ours and reference of the same size. Each picture's background is its own (renderers differ in
// their default one); what is compared is where the shapes are and what colour they have.
inline Similarity compare(const RgbImage& ours, const RgbImage& reference, int tilesX = 8, int tilesY = 6)
{
    Similarity s;
    const std::vector<bool> a = coveredPixels(ours), b = coveredPixels(reference);
    const double total = double(ours.width) * ours.height;
    s.coverage = double(std::count(a.begin(), a.end(), true)) / total;
    s.referenceCoverage = double(std::count(b.begin(), b.end(), true)) / total;
    double coverageSum = 0, colourSum = 0;
    int tiles = 0, colourTiles = 0;
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            double ca = 0, cb = 0, colourA[3] = {0, 0, 0}, colourB[3] = {0, 0, 0};
            int n = 0;
            for (int y = ty * ours.height / tilesY; y < (ty + 1) * ours.height / tilesY; ++y)
                for (int x = tx * ours.width / tilesX; x < (tx + 1) * ours.width / tilesX; ++x, ++n) {
                    const std::size_t i = static_cast<std::size_t>(y) * ours.width + x;
                    ca += a[i], cb += b[i];
                    for (int k = 0; k < 3; ++k) {
                        if (a[i]) colourA[k] += ours.at(x, y)[k];
                        if (b[i]) colourB[k] += reference.at(x, y)[k];
                    }
                }
            if (n == 0) continue;
            ++tiles;
            coverageSum += std::abs(ca - cb) / n;
            if (ca > n / 2.0 && cb > n / 2.0) {
                ++colourTiles;
                double d = 0;
                for (int k = 0; k < 3; ++k) d += std::abs(colourA[k] / ca - colourB[k] / cb);
                colourSum += d / 3;
            }
        }
    s.tileCoverage = tiles ? coverageSum / tiles : 0;
    s.shapeColour = colourTiles ? colourSum / colourTiles : 0;
    return s;
}
