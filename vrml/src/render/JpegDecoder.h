// JpegDecoder: JPEG files decoded by libjpeg, within the image size limit (checked from the header
// before any pixel memory is taken) and a limit on progressive scans.
#pragma once

#include "ImageDecoder.h"

namespace vrml::render {

// True for bytes that start like a JPEG file (FF D8 FF).
bool looksLikeJpeg(const std::uint8_t* data, std::size_t size);

// The image, bottom row first, 1 (grey) or 3 (RGB) components; nothing, with the reason in
// *error, for broken or oversized files.
std::optional<TextureImage> decodeJpeg(const std::uint8_t* data, std::size_t size, std::string* error);

}  // namespace vrml::render
