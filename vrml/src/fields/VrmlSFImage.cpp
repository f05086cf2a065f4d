// SFImage: an uncompressed image; natural host form the file's number list [w h c pixel...] as a
// double row, each pixel its components packed into one integer, first component most significant.
#include "vrml/VrmlSField.h"

#include "HostLayout.h"
#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"

#include <cstdint>
#include <limits>
#include <ostream>

namespace {

// The most components a pixel may have; it also sizes the text buffer in print.
constexpr int kMaxComponents = 4;

// The byte count of a w x h image of c components; false when the sizes do not fit together.
bool imageBytes(std::int64_t width, std::int64_t height, std::int64_t components, std::size_t& pixelCount,
                std::size_t& byteCount) {
    // Rejects negative sizes and more than four components; width and height must also fit an int,
    // the type the members are stored in.
    if (width < 0 || height < 0 || components < 0 || components > kMaxComponents) return false;
    if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max()) return false;
    // The counts come from elementCount, and its failure rejects the image; for 2 x 3 pixels of 3
    // components, pixelCount is 6 and byteCount 18.
    if (!vrml::host::elementCount(static_cast<std::size_t>(width), static_cast<std::size_t>(height), pixelCount))
        return false;
    // Pixels without components have no text form; only an empty image has 0 components.
    if (pixelCount > 0 && components == 0) return false;
    return vrml::host::elementCount(pixelCount, static_cast<std::size_t>(components), byteCount);
}

// Packs the first component into the most significant byte, so 0x12, 0x34, 0x56 give 0x123456.
std::uint32_t packPixel(const unsigned char* p, int components) {
    std::uint32_t value = 0;
    for (int k = 0; k < components; ++k) value = (value << 8) | p[k];
    return value;
}

}  // namespace

VrmlSFImage::VrmlSFImage(int width, int height, int components, std::vector<unsigned char> pixels) {
    set(width, height, components, std::move(pixels));
}

// Nothing changes unless the sizes agree and pixels holds exactly width*height*components bytes.
bool VrmlSFImage::set(int width, int height, int components, std::vector<unsigned char> pixels) {
    std::size_t pixelCount = 0, byteCount = 0;
    if (!imageBytes(width, height, components, pixelCount, byteCount) || pixels.size() != byteCount) return false;
    width_ = width;
    height_ = height;
    components_ = components;
    pixels_ = std::move(pixels);
    return true;
}

std::unique_ptr<VrmlField> VrmlSFImage::clone() const { return std::make_unique<VrmlSFImage>(*this); }

std::ostream& VrmlSFImage::print(std::ostream& os) const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Prints the header, then one hex literal per pixel, so a 1x1 image with one red 3-component
    // pixel prints as "1 1 3 0xFF0000".
    os << width_ << ' ' << height_ << ' ' << components_;
    const std::size_t stride = static_cast<std::size_t>(components_);
    // A stride of 0 stops the loop at once; only an empty image has 0 components.
    for (std::size_t at = 0; stride && at + stride <= pixels_.size(); at += stride) {
        // Exactly fits a space, "0x" and two hex digits for each of up to kMaxComponents
        // components; only the used part is written.
        char text[2 + 2 * kMaxComponents + 1] = {' ', '0', 'x'};
        char* out = text + 3;
        for (std::size_t k = 0; k < stride; ++k) {
            *out++ = kHex[pixels_[at + k] >> 4];
            *out++ = kHex[pixels_[at + k] & 0xF];
        }
        os.write(text, out - text);
    }
    return os;
}

std::ostream& VrmlSFImage::toChain(std::ostream& os) const { return print(os); }

bool VrmlSFImage::equals(const VrmlField& other) const {
    if (other.fieldType() != SFIMAGE) return false;
    const auto& that = static_cast<const VrmlSFImage&>(other);
    return width_ == that.width_ && height_ == that.height_ && components_ == that.components_ &&
           pixels_ == that.pixels_;
}

// cols counts the three header numbers plus one per pixel, so a 2x3 image gives 9.
void VrmlSFImage::getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const {
    *classId = vrml::host::Double;
    *rows = 1;
    *cols = 3 + static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
}

bool VrmlSFImage::getExtValue(int classId, void* dest) const {
    if (!dest) return false;
    // Writes w, h, c and one packed integer per pixel, converted to the class's element type; dest
    // must hold 3 + w*h of them.
    return vrml::host::visitNumeric(classId, [&](auto tag) {
        using H = typename decltype(tag)::type;
        H* out = static_cast<H*>(dest);
        *out++ = vrml::host::toHost<H>(width_);
        *out++ = vrml::host::toHost<H>(height_);
        *out++ = vrml::host::toHost<H>(components_);
        const std::size_t stride = static_cast<std::size_t>(components_);
        for (std::size_t at = 0; stride && at + stride <= pixels_.size(); at += stride)
            *out++ = vrml::host::toHost<H>(packPixel(pixels_.data() + at, components_));
        return true;
    });
}

// The number list [w h c pixel...] as a row or a column of any numeric class; every element an
// exact integer, the pixel count w*h, each pixel within its components' range.
bool VrmlSFImage::setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) {
    std::size_t count = 0;
    // Needs a row or column of at least the three header numbers.
    if (!data || !vrml::host::isVectorShape(rows, cols) || !vrml::host::elementCount(rows, cols, count) || count < 3)
        return false;
    std::vector<std::int64_t> numbers(count);
    if (!vrml::host::readFlat(classId, data, count, numbers.data())) return false;
    std::size_t pixelCount = 0, byteCount = 0;
    // The pixel count must match what is left after the header, so a 2x2 image needs exactly 7
    // numbers.
    if (!imageBytes(numbers[0], numbers[1], numbers[2], pixelCount, byteCount) || pixelCount != count - 3) return false;
    const int components = static_cast<int>(numbers[2]);
    // Each packed pixel must fit its component bytes; for 3 components the limit is 2^24.
    const std::int64_t limit = std::int64_t{1} << (8 * components);
    std::vector<unsigned char> pixels(byteCount);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const std::int64_t pixel = numbers[3 + i];
        if (pixel < 0 || pixel >= limit) return false;
        for (int k = 0; k < components; ++k)
            pixels[i * components + k] = static_cast<unsigned char>(pixel >> (8 * (components - 1 - k)));
    }
    // Members are assigned only after every pixel has passed, so a rejected list leaves the image
    // unchanged.
    width_ = static_cast<int>(numbers[0]);
    height_ = static_cast<int>(numbers[1]);
    components_ = components;
    pixels_ = std::move(pixels);
    return true;
}

void VrmlSFImage::serialize(StreamWriter& out) const {
    out.WriteInt32(width_);
    out.WriteInt32(height_);
    out.WriteInt32(components_);
    // Pixel bytes follow the three header integers with no length prefix; the reader derives it
    // from the header.
    out.WriteBytes(pixels_);
}

bool VrmlSFImage::readSerialized(StreamReader& in) {
    const std::int32_t width = in.ReadInt32();
    const std::int32_t height = in.ReadInt32();
    const std::int32_t components = in.ReadInt32();
    if (in.failed()) return false;
    std::size_t pixelCount = 0, byteCount = 0;
    // The size check against the remaining bytes comes before the allocation.
    if (!imageBytes(width, height, components, pixelCount, byteCount) || byteCount > in.remaining()) {
        in.markFailed();
        return false;
    }
    std::vector<unsigned char> pixels(byteCount);
    // Returns false without assigning anything when the bytes cannot be read.
    if (!in.ReadBytes(pixels)) return false;
    width_ = width;
    height_ = height;
    components_ = components;
    pixels_ = std::move(pixels);
    return true;
}
