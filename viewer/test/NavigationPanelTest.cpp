// The navigation panel's file, hit tests and buttons, on panels made in memory.
#include "viewer/NavigationPanel.h"
#include "PanelFileBuilder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using paneltest::PanelFile;
using tarnview::NavigationPanel;

namespace {

constexpr const char* kDamaged = "Invalid navigation panel image data.";

// A 16 x 8 panel, opaque everywhere, with four buttons in a row of 4 x 4 pixels from the top left.
PanelFile fourButtons() {
    PanelFile f;
    f.u32(16).u32(8).u32(4).image(16, 8, 200, 0, 0, 255).image(16, 8, 10, 10, 10, 255);
    f.rectButton(1, 0, 0, 4, 4, 101).rectButton(2, 4, 0, 4, 4, 102).rectButton(5, 8, 0, 4, 4, 103, 7)
        .rectButton(5, 12, 0, 4, 4, 104, 7);
    return f;
}

struct Loaded {
    NavigationPanel panel;
    std::vector<int> fired;
    explicit Loaded(const PanelFile& f) {
        std::istringstream in(f.bytes);
        EXPECT_EQ(panel.load(in), std::nullopt);
        panel.place(16, 20);  // origin (0, 11): the panel's top row is canvas row 11
        panel.setAction([this](int id) { fired.push_back(id); });
    }
    // Canvas point of panel pixel (bx, by).
    static int cx(int bx) { return bx; }
    static int cy(int by) { return 11 + by; }
};

TEST(NavigationPanel, TextureSidesArePowersOfTwoAndTheExtraPixelsTransparent) {
    PanelFile f;
    f.u32(3).u32(5).u32(0).image(3, 5, 1, 2, 3, 255).image(3, 5, 4, 5, 6, 255);
    NavigationPanel panel;
    std::istringstream in(f.bytes);
    ASSERT_EQ(panel.load(in), std::nullopt);
    EXPECT_EQ(panel.textureWidth(), 4u);
    EXPECT_EQ(panel.textureHeight(), 8u);
    const auto& image = panel.composite();
    ASSERT_EQ(image.size(), 4u * 8u * 4u);
    EXPECT_EQ(image[3], 255);              // row 0, column 0
    EXPECT_EQ(image[3 * 4 + 3], 0);        // row 0, column 3: beyond the width
    EXPECT_EQ(image[5 * 4 * 4 + 3], 0);    // row 5: beyond the height
}

// Every cut of a good file is refused with the warning; what stood before the cut stays.
class TruncatedPanel : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TruncatedPanel, WarnsAndKeepsWhatWasReadWhole) {
    const std::string whole = fourButtons().bytes;
    const std::size_t length = GetParam();
    NavigationPanel panel;
    std::istringstream in(whole.substr(0, length));
    EXPECT_EQ(panel.load(in), std::optional<std::string>(kDamaged));
    const std::size_t images = 12 + 2 * 16 * 8 * 4;
    EXPECT_EQ(panel.empty(), length < images);
    EXPECT_LE(panel.buttons().size(), 3u);
}
INSTANTIATE_TEST_SUITE_P(Cuts, TruncatedPanel, ::testing::Values(0, 3, 11, 12, 500, 1035, 1036, 1037, 1050, 1070));

TEST(NavigationPanel, DamagedHeadersAndButtonsAreRefused) {
    for (const PanelFile& f : {PanelFile().u32(5000).u32(1).u32(0), PanelFile().u32(1).u32(1).u32(99999),
                               PanelFile().u32(2).u32(2).u32(1).image(2, 2, 0, 0, 0, 255).image(2, 2, 0, 0, 0, 255)
                                   .rectButton(1, 1, 0, 5, 1, 1)}) {
        NavigationPanel panel;
        std::istringstream in(f.bytes);
        EXPECT_EQ(panel.load(in), std::optional<std::string>(kDamaged));
        EXPECT_TRUE(panel.buttons().empty());
    }
    NavigationPanel panel;
    EXPECT_EQ(panel.loadFile("/nonexistent/navpanel.dat"), "Unable to open navigation panel image file.");
    EXPECT_TRUE(panel.empty());
    EXPECT_FALSE(panel.hitPanel(0, 0));
}

TEST(NavigationPanel, ButtonsAreInReverseFileOrderWithTheirLitPieces) {
    Loaded l(fourButtons());
    const auto& buttons = l.panel.buttons();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons.front().identifier, 104);
    EXPECT_EQ(buttons.back().identifier, 101);
    EXPECT_EQ(buttons.front().group, 7);
    ASSERT_EQ(buttons.back().litPiece.size(), 4u * 4u * 4u);
    EXPECT_EQ(buttons.back().litPiece[0], 200);  // cut from the active image
}

TEST(NavigationPanel, HitPanelFollowsTheActiveImagesAlpha) {
    PanelFile f;
    f.u32(2).u32(2).u32(0).byte(0).byte(0).byte(0).byte(255).byte(0).byte(0).byte(0).byte(0);  // bottom row
    f.image(2, 1, 0, 0, 0, 0).image(2, 2, 0, 0, 0, 255);
    NavigationPanel panel;
    std::istringstream in(f.bytes);
    ASSERT_EQ(panel.load(in), std::nullopt);
    panel.place(2, 10);  // origin (0, 7); the texture's bottom row is canvas row 9
    EXPECT_TRUE(panel.hitPanel(0, 9));
    EXPECT_FALSE(panel.hitPanel(1, 9));   // transparent
    EXPECT_FALSE(panel.hitPanel(0, 8));   // the top row is transparent
    EXPECT_FALSE(panel.hitPanel(0, 10));  // below the panel
    EXPECT_FALSE(panel.hitPanel(-1, 9));
}

TEST(NavigationPanel, APushButtonFiresOnceOnReleaseEvenAfterThePointerLeftIt) {
    Loaded l(fourButtons());
    EXPECT_TRUE(l.panel.press(Loaded::cx(1), Loaded::cy(1)));
    EXPECT_TRUE(l.fired.empty());
    l.panel.tick();
    EXPECT_TRUE(l.fired.empty());
    EXPECT_TRUE(l.panel.release(Loaded::cx(15), Loaded::cy(7)));
    EXPECT_EQ(l.fired, std::vector<int>{101});
}

TEST(NavigationPanel, ARepeatButtonFiresEveryTickWhileHeldAndNeverOnPressOrRelease) {
    Loaded l(fourButtons());
    l.panel.press(Loaded::cx(5), Loaded::cy(1));
    l.panel.tick();
    l.panel.tick();
    l.panel.release(Loaded::cx(5), Loaded::cy(1));
    l.panel.tick();
    EXPECT_EQ(l.fired, (std::vector<int>{102, 102}));
}

TEST(NavigationPanel, ARadioButtonUnlightsItsGroupAndFiresOncePerPress) {
    Loaded l(fourButtons());
    l.panel.setLit(104, true);
    l.panel.press(Loaded::cx(9), Loaded::cy(1));
    l.panel.press(Loaded::cx(10), Loaded::cy(2));  // dragged within the same button
    EXPECT_EQ(l.fired, std::vector<int>{103});
    EXPECT_FALSE(l.panel.buttons().front().lit);
    // Held, the button shows its piece of the active image (red) over the grey base image.
    const std::size_t pixel = ((8 - 4 - 0 - 1) * 16 + 9) * 4;
    EXPECT_EQ(l.panel.composite()[pixel], 200);
    l.panel.release(Loaded::cx(9), Loaded::cy(1));
    EXPECT_EQ(l.panel.composite()[pixel], 10);
}

TEST(NavigationPanel, AConvexButtonHitsInsideItsPolygonOnly) {
    tarnview::PanelButton triangle;
    triangle.convex = true;
    triangle.vertices = {{0, 0}, {10, 0}, {0, 10}};
    EXPECT_TRUE(triangle.hit(2, 2));
    EXPECT_FALSE(triangle.hit(8, 8));
    EXPECT_FALSE(triangle.hit(-1, 5));
    triangle.vertices.clear();
    EXPECT_TRUE(triangle.hit(1000, -1000));
}

}  // namespace
