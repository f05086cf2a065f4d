#include "JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <memory>

namespace vrml::render {
namespace {

// A progressive file can hold thousands of tiny scans that take very long to decode; real images
// have a dozen or so.
constexpr int kMaxScans = 256;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr, int) {}   // warnings about damaged data: the result says enough

void onProgress(j_common_ptr info)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxScans) {
        auto* errors = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(errors->message, sizeof errors->message, "more than %d progressive scans", kMaxScans);
        std::longjmp(errors->jump, 1);
    }
}

// Everything the decoding touches lives here, set up before the jump point, so that a jump back
// from libjpeg leaves nothing half-made.
struct Decoding {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    TextureImage image;
    std::string failure;
};

// Returns false with d.failure set; no C++ object is made between setjmp and a jump back to it.
bool run(Decoding& d, const std::uint8_t* data, std::size_t size)
{
    d.info.err = jpeg_std_error(&d.errors.base);
    d.errors.base.error_exit = onError;
    d.errors.base.emit_message = onMessage;
    if (setjmp(d.errors.jump)) {
        d.failure = d.errors.message;
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    jpeg_create_decompress(&d.info);
    d.progress.progress_monitor = onProgress;
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.info, TRUE);
    const long long width = d.info.image_width, height = d.info.image_height;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaxImagePixels) {
        std::snprintf(d.errors.message, sizeof d.errors.message, "image of %lldx%lld pixels exceeds the limit of %d on a side",
                      width, height, kMaxImageSide);
        d.failure = d.errors.message;
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    d.info.out_color_space = d.info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&d.info);
    const int components = d.info.output_components;
    if (components != 1 && components != 3) {
        d.failure = "unexpected colour components";
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    d.image.width = static_cast<int>(d.info.output_width);
    d.image.height = static_cast<int>(d.info.output_height);
    d.image.components = components;
    const std::size_t row = static_cast<std::size_t>(d.image.width) * static_cast<std::size_t>(components);
    d.image.pixels.resize(row * static_cast<std::size_t>(d.image.height));
    while (d.info.output_scanline < d.info.output_height) {
        // Files store the top row first; textures start at the bottom.
        JSAMPROW target = d.image.pixels.data() + row * (d.info.output_height - 1 - d.info.output_scanline);
        jpeg_read_scanlines(&d.info, &target, 1);
    }
    jpeg_finish_decompress(&d.info);
    jpeg_destroy_decompress(&d.info);
    return true;
}

}  // namespace

bool looksLikeJpeg(const std::uint8_t* data, std::size_t size)
{
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

std::optional<TextureImage> decodeJpeg(const std::uint8_t* data, std::size_t size, std::string* error)
{
    auto d = std::make_unique<Decoding>();
    if (!run(*d, data, size)) {
        if (error) *error = "broken JPEG image (" + d->failure + ")";
        return std::nullopt;
    }
    return std::move(d->image);
}

}  // namespace vrml::render
