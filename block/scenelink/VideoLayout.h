// The video port's layout: a frame read back bottom row first becomes a column-major image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnview::scenelink {

// frame holds rows of `columns` pixels, three bytes each, bottom row first; image receives a
// column-major rows x columns x 3 array (element (r, c, p) at r + c*rows + p*rows*columns).
void frameToImage(const std::uint8_t* frame, std::size_t rows, std::size_t columns, std::uint8_t* image) noexcept;

}  // namespace tarnview::scenelink
