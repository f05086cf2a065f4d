// navpanel.dat files made in memory for the tests and the fuzz corpus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace paneltest {

class PanelFile {
public:
    PanelFile& u32(std::uint32_t v) {
        for (int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<char>((v >> shift) & 0xff));
        return *this;
    }
    PanelFile& byte(int v) {
        bytes.push_back(static_cast<char>(v));
        return *this;
    }
    // An image of w x h pixels, every pixel (r, g, b, a).
    PanelFile& image(std::uint32_t w, std::uint32_t h, int r, int g, int b, int a) {
        for (std::uint32_t i = 0; i < w * h; ++i) byte(r).byte(g).byte(b).byte(a);
        return *this;
    }
    PanelFile& rectButton(int kind, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t id,
                          std::int32_t group = 0) {
        byte(kind).byte(1).u32(x).u32(y).u32(w).u32(h).u32(id);
        if (kind == 5) u32(group);
        return *this;
    }
    std::string bytes;
};

}  // namespace paneltest
