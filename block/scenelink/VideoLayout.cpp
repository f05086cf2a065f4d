// Reading the frame in its own order keeps the reads sequential; the writes scatter by plane.
#include "block/scenelink/VideoLayout.h"

namespace tarnview::scenelink {

void frameToImage(const std::uint8_t* frame, std::size_t rows, std::size_t columns, std::uint8_t* image) noexcept {
    const std::size_t plane = rows * columns;
    for (std::size_t r = rows; r-- > 0;)
        for (std::size_t c = 0; c < columns; ++c)
            for (std::size_t p = 0; p < 3; ++p) image[r + c * rows + p * plane] = *frame++;
}

}  // namespace tarnview::scenelink
