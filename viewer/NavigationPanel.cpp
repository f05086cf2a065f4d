/*
 * Reads a navigation panel file into two padded RGBA images and a list of buttons, then turns
 * canvas pointer events into button states and actions. load cuts each button's lit piece out of
 * the active image, and composite pastes the pieces of pressed or lit buttons over the base image.
 * place sets the panel origin that hitPanel, press, release and hover all measure from. Toggle and
 * Radio actions run on press, Push actions on release, and Repeat and HoverRepeat actions on each
 * tick while held.
 */
#include "viewer/NavigationPanel.h"

#include <algorithm>
#include <fstream>

namespace tarnview {

namespace {

constexpr const char* kDamaged = "Invalid navigation panel image data.";

// Big-endian: the bytes 00 00 01 02 give 258. Returns false, leaving value alone, when the stream
// ends before four bytes.
bool readU32(std::istream& in, std::uint32_t& value) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    value = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    return true;
}

// The unsigned bits are taken as signed, so FF FF FF FF gives -1, which load's bounds check then
// refuses for a position or size.
bool readI32(std::istream& in, std::int32_t& value) {
    std::uint32_t u = 0;
    if (!readU32(in, u)) return false;
    value = static_cast<std::int32_t>(u);
    return true;
}

// Starts at 2, so 0 and 1 give 2, 100 gives 128, and 128 stays 128. load calls it only after
// checking the side against kMaxSide.
std::uint32_t powerOfTwoAtLeast(std::uint32_t n) {
    std::uint32_t p = 2;
    while (p < n) p *= 2;
    return p;
}

}  // namespace

// Coordinates are panel-relative, as buttonAt passes them. Rectangles are half-open: x=10 with
// width=5 hits 10 to 14. A convex button is tested against its vertices only, not x, y, width and
// height, and with no vertices it hits everywhere.
bool PanelButton::hit(std::int64_t bx, std::int64_t by) const {
    if (!convex) return x <= bx && bx < std::int64_t{x} + width && y <= by && by < std::int64_t{y} + height;
    if (vertices.empty()) return true;
    const std::size_t n = vertices.size();
    bool first = false;
    for (std::size_t i = 0; i < n; ++i) {
        const double xi = vertices[i].first, yi = vertices[i].second;
        const double xj = vertices[(i + 1) % n].first, yj = vertices[(i + 1) % n].second;
        // c is the negated cross product of edge i->j with the point's offset from vertex i. The
        // point is inside when every edge gives the same sign, with 0 counting as negative: for
        // the square (0,0),(10,0),(10,10),(0,10) and the point (5,5), each edge gives -50.
        const double c = yi * (xj - xi) + xi * (yi - yj) + static_cast<double>(by) * (xi - xj) +
                         static_cast<double>(bx) * (yj - yi);
        if (i == 0) first = c <= 0;
        else if ((c <= 0) != first) return false;
    }
    return true;
}

std::optional<std::string> NavigationPanel::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string("Unable to open navigation panel image file.");
    return load(in);
}

std::optional<std::string> NavigationPanel::load(std::istream& in) {
    std::uint32_t w = 0, h = 0, n = 0;
    // The header holds width, height and button count. The limits are checked before anything is
    // allocated.
    if (!readU32(in, w) || !readU32(in, h) || !readU32(in, n)) return std::string(kDamaged);
    if (w > kMaxSide || h > kMaxSide || n > kMaxButtons) return std::string(kDamaged);
    // Each image is padded to power-of-two sides with zero (transparent) bytes: a 300 x 40 panel
    // lives in a 512 x 64 buffer with a row stride of 2048 bytes.
    const std::uint32_t w2 = powerOfTwoAtLeast(w), h2 = powerOfTwoAtLeast(h);
    std::vector<std::uint8_t> images[2];
    // The active (lit) image comes first in the file, then the base image, each as h rows of w
    // RGBA pixels. Both go into locals, so a short read leaves the previous images and buttons in
    // place.
    for (auto& image : images) {
        image.assign(std::size_t{w2} * h2 * 4, 0);
        for (std::uint32_t row = 0; row < h; ++row)
            if (!in.read(reinterpret_cast<char*>(image.data() + std::size_t{row} * w2 * 4), std::streamsize{w} * 4))
                return std::string(kDamaged);
    }
    // From here the old panel is replaced. A damaged button list later on leaves the new images
    // with only the buttons read before it.
    active_ = std::move(images[0]);
    base_ = std::move(images[1]);
    composite_.clear();
    width_ = w, height_ = h, width2_ = w2, height2_ = h2;
    buttons_.clear();
    pressed_ = hovered_ = -1;
    for (std::uint32_t k = 0; k < n; ++k) {
        PanelButton b;
        char kindShape[2];
        if (!in.read(kindShape, 2)) return std::string(kDamaged);
        const int kind = static_cast<unsigned char>(kindShape[0]);
        // Kind bytes 2 to 5 map directly, and 1 and every other value become Push. Only shape byte
        // 2 means convex.
        b.kind = kind >= 2 && kind <= 5 ? static_cast<PanelButtonKind>(kind) : PanelButtonKind::Push;
        b.convex = kindShape[1] == 2;
        if (!readI32(in, b.x) || !readI32(in, b.y) || !readI32(in, b.width) || !readI32(in, b.height) ||
            !readI32(in, b.identifier))
            return std::string(kDamaged);
        // Only radio buttons carry a group and only convex ones a vertex list, so the record
        // length depends on both bytes.
        if (b.kind == PanelButtonKind::Radio && !readI32(in, b.group)) return std::string(kDamaged);
        if (b.convex) {
            std::uint32_t count = 0;
            if (!readU32(in, count) || count > kMaxVertices) return std::string(kDamaged);
            b.vertices.resize(count);
            for (auto& [vx, vy] : b.vertices)
                if (!readU32(in, vx) || !readU32(in, vy)) return std::string(kDamaged);
        }
        // A button outside the image, or bigger than it, is damaged data: its piece could not be cut.
        if (b.width < 0 || b.height < 0 || b.x < 0 || b.y < 0 || std::int64_t{b.x} + b.width > w ||
            std::int64_t{b.y} + b.height + 1 > h)
            return std::string(kDamaged);
        b.litPiece.resize(std::size_t(b.width) * std::size_t(b.height) * 4);
        // Rows are stored from the bottom while the button's y counts downwards: with h=64, y=10
        // and height=20, bottom is 33 and rows 33 to 52 are cut. The +1 in the check above keeps
        // this from going below 0.
        const std::size_t bottom = std::size_t(h) - std::size_t(b.height) - std::size_t(b.y) - 1;
        for (std::int32_t row = 0; row < b.height; ++row)
            std::copy_n(active_.begin() + static_cast<std::ptrdiff_t>(((bottom + row) * w2 + b.x) * 4),
                        std::size_t(b.width) * 4, b.litPiece.begin() + std::ptrdiff_t(row) * b.width * 4);
        // Inserting at the front reverses the file order, so where buttons overlap, buttonAt finds
        // the one read last.
        buttons_.insert(buttons_.begin(), std::move(b));
    }
    return std::nullopt;
}

void NavigationPanel::place(int canvasWidth, int canvasHeight) {
    // Centred with truncation, one row above the canvas bottom: an 800 x 600 canvas and a 300 x 40
    // panel give (250, 559).
    x_ = (canvasWidth - static_cast<int>(width_)) / 2;
    y_ = canvasHeight - static_cast<int>(height_) - 1;
}

bool NavigationPanel::hitPanel(int px, int py) const {
    if (empty()) return false;
    const std::int64_t col = std::int64_t{px} - x_;
    // py = y_ + height2_ maps to texture row 0 and py = y_ + 1 maps to row height2_ - 1.
    const std::int64_t rowFromBottom = std::int64_t{height2_} + y_ - py;
    if (col < 0 || col >= width2_ || py < std::int64_t{y_} + 1 || py > std::int64_t{y_} + height2_) return false;
    if (rowFromBottom < 0 || rowFromBottom >= height2_) return false;
    // The alpha byte of the active image decides: transparent texels, padding included, do not
    // count as the panel.
    return active_[std::size_t((rowFromBottom * width2_ + col) * 4 + 3)] != 0;
}

int NavigationPanel::buttonAt(int px, int py) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].hit(std::int64_t{px} - x_, std::int64_t{py} - y_)) return static_cast<int>(i);
    return -1;
}

void NavigationPanel::run(const PanelButton& b) const {
    if (action_) action_(b.identifier);
}

bool NavigationPanel::press(int px, int py) {
    if (!hitPanel(px, py)) return false;
    bool changed = false;
    // Pressing ends any hover light.
    if (hovered_ >= 0) {
        buttons_[hovered_].lit = false;
        hovered_ = -1;
        changed = true;
    }
    const int at = buttonAt(px, py);
    if (at < 0) return changed;
    PanelButton& b = buttons_[at];
    if (!b.pressed) {
        b.pressed = true;
        if (b.kind == PanelButtonKind::Toggle) b.lit = !b.lit;
        // The other radio buttons of the group go dark; this does not light the pressed one
        // itself.
        if (b.kind == PanelButtonKind::Radio)
            for (std::size_t i = 0; i < buttons_.size(); ++i)
                if (static_cast<int>(i) != at && buttons_[i].kind == PanelButtonKind::Radio &&
                    buttons_[i].group == b.group)
                    buttons_[i].lit = false;
        if (b.kind == PanelButtonKind::Toggle || b.kind == PanelButtonKind::Radio) run(b);
        changed = true;
    }
    // A different button that is still held is let go, so only the latest one stays pressed.
    if (pressed_ >= 0 && pressed_ != at && buttons_[pressed_].pressed) {
        buttons_[pressed_].pressed = false;
        changed = true;
    }
    pressed_ = at;
    return changed;
}

bool NavigationPanel::release(int px, int py) {
    bool changed = false;
    if (pressed_ >= 0) {
        PanelButton& b = buttons_[pressed_];
        changed = b.pressed;
        b.pressed = false;
        pressed_ = -1;
        // A push button acts on release wherever the pointer now is, since the position is not
        // checked against the button.
        if (b.kind == PanelButtonKind::Push) run(b);
    }
    // hover is called first so that it runs even when changed is already true.
    return hover(px, py, false) || changed;
}

bool NavigationPanel::hover(int px, int py, bool leaving) {
    int candidate = -1;
    if (!leaving && hitPanel(px, py)) {
        const int at = buttonAt(px, py);
        // Only HoverRepeat buttons light under the pointer; leaving clears the light.
        if (at >= 0 && buttons_[at].kind == PanelButtonKind::HoverRepeat) candidate = at;
    }
    if (candidate == hovered_) return false;
    if (hovered_ >= 0) buttons_[hovered_].lit = false;
    if (candidate >= 0) buttons_[candidate].lit = true;
    hovered_ = candidate;
    return true;
}

void NavigationPanel::tick() {
    for (const PanelButton& b : buttons_)
        if (b.pressed && (b.kind == PanelButtonKind::Repeat || b.kind == PanelButtonKind::HoverRepeat)) run(b);
}

bool NavigationPanel::setLit(std::int32_t identifier, bool lit) {
    bool changed = false;
    for (PanelButton& b : buttons_)
        if (b.identifier == identifier && b.lit != lit) {
            b.lit = lit;
            changed = true;
        }
    return changed;
}

void NavigationPanel::pasteLitPiece(const PanelButton& b, std::vector<std::uint8_t>& image) const {
    // Uses the same row arithmetic as the cut in load, so the piece lands where it came from.
    const std::size_t bottom = std::size_t(height_) - std::size_t(b.height) - std::size_t(b.y) - 1;
    for (std::int32_t row = 0; row < b.height; ++row)
        std::copy_n(b.litPiece.begin() + std::ptrdiff_t(row) * b.width * 4, std::size_t(b.width) * 4,
                    image.begin() + static_cast<std::ptrdiff_t>(((bottom + row) * width2_ + b.x) * 4));
}

const std::vector<std::uint8_t>& NavigationPanel::composite() {
    // Rebuilt from the base image on each call, so a button that is no longer pressed or lit
    // vanishes. Buttons later in the list paste over earlier ones.
    composite_ = base_;
    for (const PanelButton& b : buttons_)
        if (b.pressed || b.lit) pasteLitPiece(b, composite_);
    return composite_;
}

}  // namespace tarnview
