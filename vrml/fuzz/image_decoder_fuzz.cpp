// Fuzz target: texture image files (PNG, JPEG, GIF) as the renderer decodes them. Whatever the
// bytes, the decoder either refuses them or gives an image within the size limit whose pixel count
// matches its sizes, and scaling it to a maximum texture size keeps that true.
#include "ImageDecoder.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

void checkShape(const vrml::render::TextureImage& image)
{
    check(image.width > 0 && image.height > 0 && image.width <= vrml::render::kMaxImageSide &&
          image.height <= vrml::render::kMaxImageSide);
    check(image.components >= 1 && image.components <= 4);
    check(image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                     static_cast<std::size_t>(image.components));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the maximum texture size; the rest is the file.
    const int maxSide = 1 + data[0] % 64;
    std::string error;
    auto image = vrml::render::decodeImage(data + 1, size - 1, &error);
    if (!image) {
        check(!error.empty());
        return 0;
    }
    checkShape(*image);
    const auto fitted = vrml::render::fitToSize(*image, maxSide);
    checkShape(fitted);
    check(fitted.width <= maxSide && fitted.height <= maxSide);
    check(fitted.components == image->components);
    return 0;
}
