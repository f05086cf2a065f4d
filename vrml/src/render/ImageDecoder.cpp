#include "ImageDecoder.h"

#include "vrml/VrmlSField.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace vrml::render {
namespace {

struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

bool withinLimits(long long width, long long height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= kMaxImagePixels;
}

// The JPEG reader trusts the symbol counts of Huffman tables: a table of more than 256 symbols
// would be written past its end. Every place in a JPEG file that could be read as a table
// definition (FF C4, wherever it stands) is checked here before the reader sees the file.
bool huffmanTablesFit(const std::uint8_t* data, std::size_t size)
{
    // A JPEG to the reader: FF, any number of FF fill bytes, then D8.
    std::size_t start = 1;
    while (start < size && data[start] == 0xFF) ++start;
    if (size < 2 || data[0] != 0xFF || start >= size || data[start] != 0xD8) return true;
    for (std::size_t at = 0; at + 1 < size; ++at) {
        if (data[at] != 0xFF || data[at + 1] != 0xC4) continue;
        if (at + 4 > size) break;
        long remaining = ((static_cast<long>(data[at + 2]) << 8) | data[at + 3]) - 2;
        std::size_t table = at + 4;
        // The reader reads zeros past the end of the data, so a table cut short counts too.
        while (remaining > 0 && table < size) {
            long symbols = 0;
            for (std::size_t k = 1; k <= 16 && table + k < size; ++k) symbols += data[table + k];
            if (symbols > 256) return false;
            table += 17 + static_cast<std::size_t>(symbols);
            remaining -= 17 + symbols;
        }
    }
    return true;
}

}  // namespace

std::optional<TextureImage> decodeImage(const std::uint8_t* data, std::size_t size, std::string* error)
{
    auto fail = [error](std::string why) -> std::optional<TextureImage> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!data || size == 0) return fail("empty image file");
    if (size > static_cast<std::size_t>(INT_MAX)) return fail("image file too large");
    const int length = static_cast<int>(size);
    if (!huffmanTablesFit(data, size)) return fail("broken image (a JPEG Huffman table of more than 256 symbols)");
    int width = 0, height = 0, components = 0;
    // The header alone first: an image that claims to be huge is refused before it is decoded.
    if (!stbi_info_from_memory(data, length, &width, &height, &components))
        return fail(std::string("not a readable PNG, JPEG or GIF image (") + stbi_failure_reason() + ")");
    if (!withinLimits(width, height))
        return fail("image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels exceeds the limit of " +
                    std::to_string(kMaxImageSide) + " on a side");
    std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(data, length, &width, &height, &components, 0));
    if (!pixels) return fail(std::string("broken image (") + stbi_failure_reason() + ")");
    if (!withinLimits(width, height) || components < 1 || components > 4) return fail("image of an unexpected shape");
    TextureImage image{width, height, components, {}};
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
    image.pixels.resize(row * static_cast<std::size_t>(height));
    // Files store the top row first; textures start at the bottom.
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.get() + row * static_cast<std::size_t>(height - 1 - y), row,
                    image.pixels.data() + row * static_cast<std::size_t>(y));
    return image;
}

std::optional<TextureImage> imageOf(const VrmlSFImage& image)
{
    const int width = image.width(), height = image.height(), components = image.components();
    if (!withinLimits(width, height) || components < 1 || components > 4) return std::nullopt;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(components);
    if (image.pixels().size() != bytes) return std::nullopt;
    return TextureImage{width, height, components, {image.pixels().begin(), image.pixels().end()}};
}

TextureImage fitToSize(TextureImage image, int maxSide)
{
    maxSide = std::max(maxSide, 1);
    if (image.width <= maxSide && image.height <= maxSide) return image;
    const double scale = static_cast<double>(maxSide) / std::max(image.width, image.height);
    const int width = std::clamp(static_cast<int>(image.width * scale + 0.5), 1, maxSide);
    const int height = std::clamp(static_cast<int>(image.height * scale + 0.5), 1, maxSide);
    const auto c = static_cast<std::size_t>(image.components);
    TextureImage out{width, height, image.components, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * c)};
    // Each target pixel averages the source pixels it covers.
    for (int y = 0; y < height; ++y) {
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
            const auto n = static_cast<unsigned long>((y1 - y0) * (x1 - x0));
            for (std::size_t k = 0; k < c; ++k)
                out.pixels[(static_cast<std::size_t>(y) * width + x) * c + k] = static_cast<std::uint8_t>((sum[k] + n / 2) / n);
        }
    }
    return out;
}

}  // namespace vrml::render
