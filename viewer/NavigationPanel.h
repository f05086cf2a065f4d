// The navigation panel: a button bar drawn over the bottom of a figure's canvas, read from
// navpanel.dat. This part knows the file, the buttons and the pointer; the figure draws it and runs
// the actions. Nothing here needs a window or an OpenGL context.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnview {

enum class PanelButtonKind { Push = 1, Repeat = 2, HoverRepeat = 3, Toggle = 4, Radio = 5 };

struct PanelButton {
    PanelButtonKind kind = PanelButtonKind::Repeat;
    bool pressed = false;
    bool lit = false;
    std::int32_t identifier = 0;
    std::int32_t group = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;   // panel-relative, y downwards
    bool convex = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> vertices;
    std::vector<std::uint8_t> litPiece;                  // width x height RGBA, rows from the bottom

    bool hit(std::int64_t bx, std::int64_t by) const;
};

class NavigationPanel {
public:
    // The file's limits: a bigger image or more buttons or vertices is a damaged file.
    static constexpr std::uint32_t kMaxSide = 4096;
    static constexpr std::uint32_t kMaxButtons = 1024;
    static constexpr std::uint32_t kMaxVertices = 256;

    // Reads a panel; returns the warning to show when the data ends early or is damaged. What was
    // read before the damaged part stays (the images only once both were read whole).
    std::optional<std::string> load(std::istream& in);
    std::optional<std::string> loadFile(const std::string& path);

    void place(int canvasWidth, int canvasHeight);
    bool hitPanel(int px, int py) const;
    // Pointer events at canvas points (y downwards); each says whether anything visible changed.
    bool press(int px, int py);
    bool release(int px, int py);
    bool hover(int px, int py, bool leaving);
    // Runs the action of every held repeat button.
    void tick();
    // Lights the buttons of an identifier (the figure shows modes and switches this way).
    bool setLit(std::int32_t identifier, bool lit);

    void setAction(std::function<void(std::int32_t)> action) { action_ = std::move(action); }

    // The base image with the pressed and lit buttons pasted over it, W2 x H2 RGBA rows from the bottom.
    const std::vector<std::uint8_t>& composite();

    bool empty() const { return width_ == 0 || height_ == 0; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::uint32_t textureWidth() const { return width2_; }
    std::uint32_t textureHeight() const { return height2_; }
    int x() const { return x_; }
    int y() const { return y_; }
    // In list order: the last button of the file first.
    const std::vector<PanelButton>& buttons() const { return buttons_; }

private:
    int buttonAt(int px, int py) const;
    void run(const PanelButton& b) const;
    void pasteLitPiece(const PanelButton& b, std::vector<std::uint8_t>& image) const;

    std::vector<PanelButton> buttons_;
    int pressed_ = -1;
    int hovered_ = -1;
    std::vector<std::uint8_t> active_, base_, composite_;
    std::uint32_t width_ = 0, height_ = 0, width2_ = 0, height2_ = 0;
    int x_ = 0, y_ = 0;
    std::function<void(std::int32_t)> action_;
};

}  // namespace tarnview
