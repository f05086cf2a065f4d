// TestImages: small image files made in memory for texture tests — PNG and JPEG through stb's
// writer, GIF written here (uncompressed LZW codes), and PNG headers that claim any size.
#pragma once

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace test_images {

inline void append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// pixels: rows from the top, `components` bytes each.
inline std::string png(int width, int height, int components, const std::vector<std::uint8_t>& pixels)
{
    std::string out;
    stbi_write_png_to_func(append, &out, width, height, components, pixels.data(), width * components);
    return out;
}

inline std::string jpeg(int width, int height, const std::vector<std::uint8_t>& rgb)
{
    std::string out;
    stbi_write_jpg_to_func(append, &out, width, height, 3, rgb.data(), 100);
    return out;
}

// A GIF of up to four palette colours; indices are rows from the top. The LZW stream sends a clear
// code every two pixels so that its codes stay three bits wide.
inline std::string gif(int width, int height, const std::vector<std::uint8_t>& palette, const std::vector<std::uint8_t>& indices)
{
    std::string out = "GIF89a";
    auto word = [&out](int v) { out += static_cast<char>(v & 255); out += static_cast<char>((v >> 8) & 255); };
    word(width); word(height);
    out += static_cast<char>(0x81);   // a global palette of 4 entries
    out += '\0'; out += '\0';
    for (std::size_t i = 0; i < 12; ++i) out += static_cast<char>(i < palette.size() ? palette[i] : 0);
    out += ','; word(0); word(0); word(width); word(height); out += '\0';
    out += '\2';   // minimum code size
    std::vector<int> codes;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0) codes.push_back(4);
        codes.push_back(indices[i]);
    }
    codes.push_back(5);
    std::string data;
    unsigned bits = 0, count = 0;
    for (int code : codes) {
        bits |= static_cast<unsigned>(code) << count;
        count += 3;
        while (count >= 8) { data += static_cast<char>(bits & 255); bits >>= 8; count -= 8; }
    }
    if (count) data += static_cast<char>(bits & 255);
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - i);
        out += static_cast<char>(n);
        out += data.substr(i, n);
    }
    out += '\0';
    out += ';';
    return out;
}

// A PNG whose header claims width×height RGB pixels (with a valid checksum), followed by a tiny
// data chunk.
inline std::string pngHeaderClaiming(std::uint32_t width, std::uint32_t height)
{
    std::string real = png(1, 1, 3, {1, 2, 3});
    auto put32 = [&real](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) real[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 255);
    };
    put32(16, width);    // IHDR starts at 8: length, "IHDR", then width and height
    put32(20, height);
    // The chunk's checksum covers its type and data (12..28) and follows them.
    put32(29, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(real.data() + 12), 17)));
    return real;
}

}  // namespace test_images
