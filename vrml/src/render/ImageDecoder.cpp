/*
 * Turns image file bytes, or a PixelTexture's SFImage, into a TextureImage stored bottom row
 * first, and shrinks images that are too large. decodeImage checks the bytes' signature and passes
 * JPEG and PNG to their own decoders. It decodes any other format with stb_image, and checks the
 * header's size against the limits before any pixels are decoded, then checks again after. A
 * 4-component image whose every pixel is fully opaque is reduced to RGB. fitToSize box-filters an
 * image down so that its longer side is at most a given length.
 */
#include "ImageDecoder.h"

#include "JpegDecoder.h"
#include "PngDecoder.h"

#include "vrml/VrmlSField.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace vrml::render {
namespace {

// Lets unique_ptr free stb's pixel buffer on every return path.
struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

// Sides are checked before their product, so the product cannot overflow; 16384 × 16384 =
// 268435456 passes the side test but fails the pixel test, since 64 << 20 = 67108864.
bool withinLimits(long long width, long long height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= kMaxImagePixels;
}

// GIF frames come with alpha whether or not they use it; an image that is opaque all over is
// drawn with the opaque shapes.
void dropOpaqueAlpha(TextureImage& image)
{
    if (image.components != 4) return;
    const std::size_t count = image.pixels.size() / 4;
    // A single pixel whose alpha is below 255 keeps the image as it is.
    for (std::size_t i = 0; i < count; ++i)
        if (image.pixels[i * 4 + 3] != 255) return;
    // Compacts in place from 4 to 3 bytes a pixel: the write position i*3+k never passes a byte
    // that has not been read yet, so every pixel is read before it is overwritten.
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 0; k < 3; ++k) image.pixels[i * 3 + k] = image.pixels[i * 4 + k];
    image.pixels.resize(count * 3);
    image.components = 3;
}

}  // namespace

std::optional<TextureImage> decodeImage(const std::uint8_t* data, std::size_t size, std::string* error)
{
    auto fail = [error](std::string why) -> std::optional<TextureImage> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!data || size == 0) return fail("empty image file");
    // stb_image takes the length as an int.
    if (size > static_cast<std::size_t>(INT_MAX)) return fail("image file too large");
    // The JPEG and PNG decoders fill *error themselves.
    if (looksLikeJpeg(data, size)) return decodeJpeg(data, size, error);
    if (looksLikePng(data, size)) return decodePng(data, size, error);
    const int length = static_cast<int>(size);
    int width = 0, height = 0, components = 0;
    // The header alone first: an image that claims to be huge is refused before it is decoded.
    if (!stbi_info_from_memory(data, length, &width, &height, &components))
        return fail(std::string("not a readable PNG, JPEG or GIF image (") + stbi_failure_reason() + ")");
    if (!withinLimits(width, height))
        return fail("image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels exceeds the limit of " +
                    std::to_string(kMaxImageSide) + " on a side");
    // Asking for 0 components keeps the file's own channel count.
    std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(data, length, &width, &height, &components, 0));
    if (!pixels) return fail(std::string("broken image (") + stbi_failure_reason() + ")");
    // The decoded size is checked again instead of assuming it matches the header.
    if (!withinLimits(width, height) || components < 1 || components > 4) return fail("image of an unexpected shape");
    TextureImage image{width, height, components, {}};
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
    image.pixels.resize(row * static_cast<std::size_t>(height));
    // Files store the top row first; textures start at the bottom.
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.get() + row * static_cast<std::size_t>(height - 1 - y), row,
                    image.pixels.data() + row * static_cast<std::size_t>(y));
    dropOpaqueAlpha(image);
    return image;
}

std::optional<TextureImage> imageOf(const VrmlSFImage& image)
{
    const int width = image.width(), height = image.height(), components = image.components();
    // A size of zero or less fails the limits, so an empty image gives nothing.
    if (!withinLimits(width, height) || components < 1 || components > 4) return std::nullopt;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(components);
    // The pixel data must hold exactly width × height × components bytes; any other length gives
    // nothing.
    if (image.pixels().size() != bytes) return std::nullopt;
    return TextureImage{width, height, components, {image.pixels().begin(), image.pixels().end()}};
}

TextureImage fitToSize(TextureImage image, int maxSide)
{
    // A maxSide below 1 is treated as 1.
    maxSide = std::max(maxSide, 1);
    if (image.width <= maxSide && image.height <= maxSide) return image;
    // A 1000 × 500 image with maxSide 256 gives scale 0.256, which makes the result 256 × 128.
    const double scale = static_cast<double>(maxSide) / std::max(image.width, image.height);
    const int width = std::clamp(static_cast<int>(image.width * scale + 0.5), 1, maxSide);
    const int height = std::clamp(static_cast<int>(image.height * scale + 0.5), 1, maxSide);
    const auto c = static_cast<std::size_t>(image.components);
    TextureImage out{width, height, image.components, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * c)};
    // Each target pixel averages the source pixels it covers.
    for (int y = 0; y < height; ++y) {
        // [y0, y1) are the source rows covered by target row y; y1 is at least y0 + 1. Shrinking
        // 500 rows to 128, row 0 covers source rows 0 to 2, because 500/128 truncates to 3.
        const int y0 = static_cast<int>(static_cast<long long>(y) * image.height / height);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * image.height / height));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(static_cast<long long>(x) * image.width / width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * image.width / width));
            unsigned long sum[4] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (std::size_t k = 0; k < c; ++k)
                        sum[k] += image.pixels[(static_cast<std::size_t>(sy) * image.width + sx) * c + k];
            // n is the count of source pixels in the box; adding n/2 before dividing rounds each
            // average to the nearest value.
            const auto n = static_cast<unsigned long>((y1 - y0) * (x1 - x0));
            for (std::size_t k = 0; k < c; ++k)
                out.pixels[(static_cast<std::size_t>(y) * width + x) * c + k] = static_cast<std::uint8_t>((sum[k] + n / 2) / n);
        }
    }
    return out;
}

}  // namespace vrml::render
