// The frame is turned in strips of columns: within a strip every frame row is one short sequential
// read, and each column of each plane is written sequentially from the top row down, so both sides
// stay in cache (reading in frame order alone scatters every byte to another cache line).
#include "block/scenelink/VideoLayout.h"

#include <algorithm>

namespace tarnview::scenelink {

namespace {
constexpr std::size_t kStripColumns = 32;
}

void frameToImage(const std::uint8_t* frame, std::size_t rows, std::size_t columns, std::uint8_t* image) noexcept {
    const std::size_t plane = rows * columns;
    for (std::size_t first = 0; first < columns; first += kStripColumns) {
        const std::size_t width = std::min(kStripColumns, columns - first);
        for (std::size_t frameRow = 0; frameRow < rows; ++frameRow) {
            const std::uint8_t* in = frame + (frameRow * columns + first) * 3;
            std::uint8_t* out = image + (rows - 1 - frameRow) + first * rows;
            for (std::size_t c = 0; c < width; ++c, in += 3, out += rows) {
                out[0] = in[0];
                out[plane] = in[1];
                out[2 * plane] = in[2];
            }
        }
    }
}

}  // namespace tarnview::scenelink
