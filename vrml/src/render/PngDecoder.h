// PngDecoder: PNG files decoded by libpng, within the image size limit (checked from the header
// before any pixel memory is taken).
#pragma once

#include "ImageDecoder.h"

namespace vrml::render {

// True for bytes that start with the PNG signature.
bool looksLikePng(const std::uint8_t* data, std::size_t size);

// The image, bottom row first, with the components the file has (grey or RGB, with alpha when it
// has transparency); nothing, with the reason in *error, for broken or oversized files.
std::optional<TextureImage> decodePng(const std::uint8_t* data, std::size_t size, std::string* error);

}  // namespace vrml::render
