/*
 * Decodes PNG bytes held in memory into a TextureImage through libpng's simplified png_image API.
 * The header is read first, so the size limits are checked before any pixel buffer is allocated.
 * The output format then keeps the file's own grey or colour channels and its alpha, and rows are
 * written bottom first. looksLikePng is a cheap signature test to run before decoding.
 */
#include "PngDecoder.h"

#include <png.h>

#include <cstring>

namespace vrml::render {

bool looksLikePng(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The size test runs first, so memcmp never reads past a buffer shorter than the signature.
    return size >= 8 && std::memcmp(data, signature, 8) == 0;
}

std::optional<TextureImage> decodePng(const std::uint8_t* data, std::size_t size, std::string* error)
{
    auto fail = [error](std::string why) -> std::optional<TextureImage> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    png_image png;
    // The simplified API expects every field zeroed except version, including the opaque pointer
    // it allocates itself.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return fail(std::string("broken PNG image (") + png.message + ")");
    const long long width = png.width, height = png.height;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaxImagePixels) {
        // Reading the header allocated libpng state, so it is released on this early return.
        png_image_free(&png);
        return fail("image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels exceeds the limit of " +
                    std::to_string(kMaxImageSide) + " on a side");
    }
    const bool color = (png.format & PNG_FORMAT_FLAG_COLOR) != 0, alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = color ? (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB) : (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY);
    // Components follow the format chosen above: RGBA 4, RGB 3, GA 2, GRAY 1.
    TextureImage image{static_cast<int>(width), static_cast<int>(height), (color ? 3 : 1) + (alpha ? 1 : 0), {}};
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(image.components);
    image.pixels.resize(row * static_cast<std::size_t>(height));
    // A negative stride stores the rows bottom first, as textures want them.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), -static_cast<png_int_32>(row), nullptr))
        return fail(std::string("broken PNG image (") + png.message + ")");
    return image;
}

}  // namespace vrml::render
