/*
 * Writes 8-bit RGBA pixels to a PNG file with libpng's classic write API and reports any failure
 * as text through the optional error string. The buffer is checked against the picture size before
 * the file is opened. The unique_ptr closes the file on every return. libpng errors come back
 * through setjmp into a single failure branch that frees the writer.
 */
#include "vrml/HeadlessContext.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace vrml {

bool writePng(const std::string& fileName, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error)
{
    auto fail = [error](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    // There must be exactly four bytes per pixel: a 2x3 picture needs 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return fail("pixel data does not match the picture size");
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "wb"), std::fclose);
    if (!file) return fail("cannot write " + fileName);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return fail("cannot start a PNG writer");
    }
    // Rows point into rgba top row first, so the file keeps the given order; row y starts at byte
    // y*width*4.
    std::vector<png_const_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    // libpng longjmps here on an error in any later call, so the write structs must be destroyed
    // in this branch as well.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail("writing " + fileName + " failed");
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Unfiltered rows keep the file readable by the simplest decoder (zlib alone).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // The const_cast only fits the API's non-const row type; the rows are only read.
    png_write_rows(png, const_cast<png_bytepp>(rows.data()), static_cast<png_uint_32>(height));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace vrml
