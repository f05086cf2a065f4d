// Fuzz target: navpanel.dat as a figure loads it. Whatever the bytes, the panel either loads or
// gives its warning, keeps its sizes consistent, and answers hit tests, pointer events and the
// composite within its images.
#include "viewer/NavigationPanel.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarnview::NavigationPanel panel;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const auto warning = panel.load(in);
    check(!warning || *warning == "Invalid navigation panel image data.");
    check(panel.width() <= tarnview::NavigationPanel::kMaxSide && panel.height() <= tarnview::NavigationPanel::kMaxSide);
    if (panel.empty()) return 0;
    check(panel.textureWidth() >= panel.width() && panel.textureHeight() >= panel.height());
    int fired = 0;
    panel.setAction([&fired](std::int32_t) { ++fired; });
    panel.place(static_cast<int>(panel.width()) + 7, static_cast<int>(panel.height()) + 40);
    const auto& image = panel.composite();
    check(image.size() == std::size_t{panel.textureWidth()} * panel.textureHeight() * 4);
    // A walk of the pointer over the panel and around it.
    for (int py = panel.y() - 2; py < panel.y() + static_cast<int>(panel.textureHeight()) + 3; py += 3)
        for (int px = panel.x() - 2; px < panel.x() + static_cast<int>(panel.textureWidth()) + 3; px += 3) {
            panel.hover(px, py, false);
            panel.press(px, py);
            panel.tick();
            panel.release(px, py);
        }
    panel.hover(0, 0, true);
    check(panel.composite().size() == image.size());
    return 0;
}
