// The capture and recording parameters dialog driven directly: its validators, enabling, the
// capture format's extension and what it gives back; and the frame's command around it.
#include "TarnviewTestSupport.h"
#include "viewer/NumberValidators.h"
#include "viewer/RecordSettingsDialog.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <cmath>
#include <limits>
#include <cstdlib>
#include <memory>
#include <string>

using tarnview::NumberValidator;
using tarnview::RecordSettings;
using tarnview::RecordSettingsDialog;
using tarnviewtest::Args;
using tarnviewtest::TarnviewModule;

namespace {

// One row of the validator table: the text typed, whether only a positive number is allowed, and
// the message expected back.
struct Complaint {
    const char* text;
    bool positive;
    const char* message;   // empty: accepted
};

// Runs every row of the table below through the same check, with no window needed.
class NumberValidatorTexts : public ::testing::TestWithParam<Complaint> {};

TEST_P(NumberValidatorTexts, AcceptOrQuoteTheText) {
    const Complaint c = GetParam();
    // The message quotes the text exactly as typed, so an accepted text is recognised only by an
    // empty message.
    EXPECT_EQ(NumberValidator::complaint(c.text, c.positive), c.message);
}

// Positive mode refuses zero, negatives, words and infinity; plain mode takes infinity in any
// letter case, exponents and negatives, but refuses nan, the empty text and a number with trailing
// characters.
INSTANTIATE_TEST_SUITE_P(Table, NumberValidatorTexts, ::testing::Values(
    Complaint{"0", true, "'0' does not evaluate to a positive number."},
    Complaint{"-5", true, "'-5' does not evaluate to a positive number."},
    Complaint{"abc", true, "'abc' does not evaluate to a positive number."},
    Complaint{"inf", true, "'inf' does not evaluate to a positive number."},
    Complaint{"12.5", true, ""},
    Complaint{"inf", false, ""},
    Complaint{"INF", false, ""},
    Complaint{"nan", false, "'nan' does not evaluate to a number."},
    Complaint{"1e3", false, ""},
    Complaint{"-2", false, ""},
    Complaint{"", false, "'' does not evaluate to a number."},
    Complaint{"3x", false, "'3x' does not evaluate to a number."}));

// The dialogs need the windowing toolkit, which tarnview starts.
class RecordSettingsDialogTest : public ::testing::Test {
protected:
    // When the display is missing the test is skipped before Initialize is called; TearDown still
    // runs then and finds parent null and initialized false, so it neither destroys a frame nor
    // calls Cleanup.
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        if (d == nullptr || *d == '\0') GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        tarnview.call(0, Args{"Initialize"}.array(tarnviewtest::makeStruct({{"isdeployed", qaCreateLogicalScalar(true)}})));
        initialized = true;
        parent = new wxFrame(nullptr, wxID_ANY, "parent");
    }
    // The parent frame is destroyed before tarnview's Cleanup, while the toolkit is still running.
    void TearDown() override {
        if (parent != nullptr) parent->Destroy();
        if (initialized) tarnview.call(0, Args{"Cleanup"});
    }
    // Each dialog is a child of the fixture's frame and is held by the test's unique_ptr.
    std::unique_ptr<RecordSettingsDialog> dialog(const RecordSettings& s) {
        return std::make_unique<RecordSettingsDialog>(parent, s);
    }
    TarnviewModule tarnview;
    bool initialized = false;
    wxFrame* parent = nullptr;
};

// A method that none of the fixed choices names selects "User Defined" and shows both the codec
// text and the quality spin; an infinite stop time is shown as "Inf" and read back as infinity
// after accept.
TEST_F(RecordSettingsDialogTest, ACodecNameShowsUserDefinedAndComesBackUnchanged) {
    RecordSettings s;
    s.compressMethod = "xvid";
    s.record2D = true;
    s.start = 1.5;
    s.stop = std::numeric_limits<double>::infinity();
    auto d = dialog(s);
    EXPECT_EQ(d->compressionChoice()->GetStringSelection(), "User Defined");
    EXPECT_EQ(d->codecText()->GetValue(), "xvid");
    EXPECT_TRUE(d->codecText()->IsShown());
    EXPECT_TRUE(d->qualitySpin()->IsShown());
    EXPECT_EQ(d->startText()->GetValue(), "1.5");
    EXPECT_EQ(d->stopText()->GetValue(), "Inf");
    ASSERT_TRUE(d->accept());
    const RecordSettings back = d->settings();
    EXPECT_EQ(back.compressMethod, "xvid");
    EXPECT_TRUE(std::isinf(back.stop));
    EXPECT_EQ(back.start, 1.5);
}

// SetSelection raises no change event, so compressionChanged is called by hand; only "auto" shows
// quality, and the codec text stays hidden for all three fixed choices.
TEST_F(RecordSettingsDialogTest, CompressionChoicesShowQualityAndCodec) {
    auto d = dialog(RecordSettings{});
    const struct { int choice; bool quality, codec; const char* method; } rows[] = {
        {0, false, false, "none"}, {1, true, false, "auto"}, {2, false, false, "auto_lossless"}};
    for (const auto& row : rows) {
        d->compressionChoice()->SetSelection(row.choice);
        d->compressionChanged();
        EXPECT_EQ(d->qualitySpin()->IsShown(), row.quality) << row.choice;
        EXPECT_EQ(d->codecText()->IsShown(), row.codec) << row.choice;
        EXPECT_EQ(d->settings().compressMethod, row.method);
    }
}

// With no recording box ticked the mode and times are disabled; ticking video enables the mode and
// frame rate but not the VRML file, and the start time waits for Scheduled mode.
TEST_F(RecordSettingsDialogTest, EnablingFollowsTheRecordingBoxesAndTheMode) {
    auto d = dialog(RecordSettings{});
    d->updateEnabling();
    EXPECT_FALSE(d->modeChoice()->IsEnabled());
    EXPECT_FALSE(d->startText()->IsEnabled());
    d->videoBox()->SetValue(true);
    d->updateEnabling();
    EXPECT_TRUE(d->modeChoice()->IsEnabled());
    EXPECT_FALSE(d->vrmlFileText()->IsEnabled());
    EXPECT_TRUE(d->fpsText()->IsEnabled());
    EXPECT_FALSE(d->startText()->IsEnabled());   // Manual
    // A disabled time holding no number does not keep the dialog open.
    d->startText()->SetValue("abc");
    EXPECT_TRUE(d->accept());
    d->modeChoice()->SetStringSelection("Scheduled");
    d->updateEnabling();
    EXPECT_TRUE(d->startText()->IsEnabled());
}

// Changing the format replaces the file's extension or appends one when it has none:
// "shots/shot.tif" becomes "shots/shot.png" and "plain" becomes "plain.png".
TEST_F(RecordSettingsDialogTest, TheCaptureFormatSetsTheFilesExtension) {
    RecordSettings s;
    s.captureFile = "shots/shot.tif";
    auto d = dialog(s);
    d->captureFormatChoice()->SetStringSelection("png");
    d->captureFormatChanged();
    EXPECT_EQ(d->captureFileText()->GetValue(), "shots/shot.png");
    d->captureFileText()->SetValue("plain");
    d->captureFormatChanged();
    EXPECT_EQ(d->captureFileText()->GetValue(), "plain.png");
    EXPECT_EQ(d->settings().captureFormat, "png");
}

}  // namespace
