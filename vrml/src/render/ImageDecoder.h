// ImageDecoder: PNG, JPEG and GIF bytes (and SFImage values) turned into a texture image, with a
// size limit checked from the image's header before any pixel memory is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VrmlSFImage;

namespace vrml::render {

// Pixels bottom row first, `components` bytes each: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA.
struct TextureImage {
    int width = 0, height = 0, components = 0;
    std::vector<std::uint8_t> pixels;
};

// The largest image accepted, whatever its format: each side and the pixel count.
constexpr int kMaxImageSide = 16384;
constexpr std::size_t kMaxImagePixels = std::size_t(64) << 20;

// Decodes an image file's bytes; nothing (with the reason in *error) for bytes of an unknown
// format, a broken image, or one larger than the limits above.
std::optional<TextureImage> decodeImage(const std::uint8_t* data, std::size_t size, std::string* error);

// The image of a PixelTexture; nothing for an empty one.
std::optional<TextureImage> imageOf(const VrmlSFImage& image);

// The image scaled (box-filtered down, nearest up) so that neither side exceeds maxSide; the image
// itself when it already fits.
TextureImage fitToSize(TextureImage image, int maxSide);

}  // namespace vrml::render
