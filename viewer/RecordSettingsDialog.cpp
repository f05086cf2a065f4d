/*
 * Shows and edits RecordSettings. The constructor builds the controls with layout, fills them from
 * the given settings and binds the handlers, and settings() reads them back. Start, stop and frame
 * rate go through validators that read and write three double members, so settings() returns the
 * entered numbers only after Validate and TransferDataFromWindow have run, as accept and the OK
 * button do. updateEnabling and compressionChanged keep the enabled and shown controls in step
 * with the check boxes and choices.
 */
#include "viewer/RecordSettingsDialog.h"

#include "viewer/NumberValidators.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace tarnview {

namespace {

// These identifiers tie controls to the Bind calls in the constructor.
enum DialogIds {
    kRecordVrml = 10000, kRecordVideo = 10001, kBrowseVrml = 10002, kBrowseVideo = 10003, kCompression = 10004,
    kQuality = 10005, kCodec = 10007, kMode = 10008, kCaptureFormat = 10009, kBrowseCapture = 10010
};

// Choice index of a compression method: None, Autoselect, Lossless, User Defined.
int compressionIndex(const std::string& method) {
    // Inverse of the table in settings(): "auto_lossless" gives 2, and any other text, taken as a
    // codec, gives 3.
    if (method == "none") return 0;
    if (method == "auto") return 1;
    if (method == "auto_lossless") return 2;
    return 3;
}

// A path shown relative to the working folder, unless that would climb out of it.
wxString relativeForm(const wxString& path) {
    wxFileName name(path);
    // With no argument the path is made relative to the working folder: with /work current,
    // /work/out/a.avi becomes out/a.avi, while /tmp/a.avi would become ../tmp/a.avi and so stays
    // as given.
    name.MakeRelativeTo();
    const wxString relative = name.GetFullPath();
    return relative.StartsWith("..") ? path : relative;
}

}  // namespace

RecordSettingsDialog::RecordSettingsDialog(wxWindow* parent, const RecordSettings& initial)
    : wxDialog(parent, wxID_ANY, "Capture and Recording Parameters"),
      start_value_(initial.start), stop_value_(initial.stop), fps_value_(initial.fps) {
    // layout creates every control, so it must run before the SetValue calls below.
    layout(initial);
    captureFile_->SetValue(initial.captureFile);
    captureFormat_->SetStringSelection(initial.captureFormat);
    record3D_->SetValue(initial.record3D);
    vrmlFile_->SetValue(initial.vrmlFile);
    record2D_->SetValue(initial.record2D);
    videoFile_->SetValue(initial.videoFile);
    quality_->SetValue(initial.quality);
    compression_->SetSelection(compressionIndex(initial.compressMethod));
    // The codec field is filled only for User Defined; for the preset methods it stays empty.
    if (compression_->GetSelection() == 3) codec_->SetValue(initial.compressMethod);
    mode_->SetSelection(initial.scheduled ? 1 : 0);
    // Copies start, stop and frame rate from the doubles into their fields through the validators.
    TransferDataToWindow();
    // Quality and codec are shown or hidden for the chosen method before Fit measures the dialog.
    compressionChanged();
    updateEnabling();
    Fit();
    Centre(wxBOTH);

    // Update-UI events for the two check boxes recompute enabling whenever the UI is refreshed, so
    // ticking one takes effect without a click handler.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent&) { updateEnabling(); }, kRecordVrml);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent&) { updateEnabling(); }, kRecordVideo);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { compressionChanged(); }, kCompression);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { updateEnabling(); }, kMode);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { captureFormatChanged(); }, kCaptureFormat);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        browse(vrmlFile_, "Set VRML Recording To File ...", "VRML files (*.wrl)|*.wrl|All files (*.*)|*.*");
    }, kBrowseVrml);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        browse(videoFile_, "Set AVI Recording To File ...", "AVI files (*.avi)|*.avi|All files (*.*)|*.*");
    }, kBrowseVideo);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        browse(captureFile_, "Set Frame Capture To File ...",
               "TIFF files (*.tif)|*.tif|PNG files (*.png)|*.png|All files (*.*)|*.*");
    }, kBrowseCapture);
}

void RecordSettingsDialog::layout(const RecordSettings& initial) {
    auto* stack = new wxBoxSizer(wxVERTICAL);
    const auto label = [this](const char* text) { return new wxStaticText(this, wxID_ANY, text); };

    auto* capture = new wxStaticBoxSizer(wxHORIZONTAL, this, "Frame Capture");
    capture->Add(label("File:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    captureFile_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(200, -1));
    capture->Add(captureFile_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    capture->Add(label("File Format:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    const wxString formats[] = {"tif", "png"};
    captureFormat_ = new wxChoice(this, kCaptureFormat, wxDefaultPosition, wxSize(-1, 20), 2, formats);
    capture->Add(captureFormat_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    capture->Add(new wxButton(this, kBrowseCapture, "Browse..."), 0, wxALL, 3);
    stack->Add(capture, 0, wxEXPAND | wxALL, 5);

    auto* recording = new wxStaticBoxSizer(wxVERTICAL, this, "Recording");
    // Four columns with 3-pixel gaps, one row per recording kind: check box, label, file field,
    // Browse button.
    auto* grid = new wxFlexGridSizer(4, 3, 3);
    grid->AddGrowableCol(1);
    record3D_ = new wxCheckBox(this, kRecordVrml, "Record to VRML");
    vrmlLabel_ = label("File:");
    vrmlFile_ = new wxTextCtrl(this, wxID_ANY, "");
    vrmlBrowse_ = new wxButton(this, kBrowseVrml, "Browse...");
    record2D_ = new wxCheckBox(this, kRecordVideo, "Record to AVI");
    videoLabel_ = label("File:");
    videoFile_ = new wxTextCtrl(this, wxID_ANY, "");
    videoBrowse_ = new wxButton(this, kBrowseVideo, "Browse...");
    for (wxWindow* w : {static_cast<wxWindow*>(record3D_), static_cast<wxWindow*>(vrmlLabel_),
                        static_cast<wxWindow*>(vrmlFile_), vrmlBrowse_, static_cast<wxWindow*>(record2D_),
                        static_cast<wxWindow*>(videoLabel_), static_cast<wxWindow*>(videoFile_), videoBrowse_})
        grid->Add(w, 0, wxALIGN_CENTER_VERTICAL | (dynamic_cast<wxTextCtrl*>(w) ? wxEXPAND : 0));
    recording->Add(grid, 0, wxEXPAND | wxALL, 3);
    recording->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 3);

    auto* video = new wxBoxSizer(wxHORIZONTAL);
    auto* fpsLabel = label("FPS: ");
    fps_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(50, -1), 0,
                          positiveNumberValidator(&fps_value_));
    auto* compressionLabel = label("Compression: ");
    const wxString methods[] = {"None", "Autoselect", "Lossless", "User Defined"};
    compression_ = new wxChoice(this, kCompression, wxDefaultPosition, wxDefaultSize, 4, methods);
    // Autoselect is only the starting value; the constructor replaces it from the settings.
    compression_->SetSelection(1);
    qualityLabel_ = label("Quality: ");
    // The quality spinner is limited to 0 to 100.
    quality_ = new wxSpinCtrl(this, kQuality, "75", wxDefaultPosition, wxSize(50, -1), wxSP_ARROW_KEYS, 0, 100,
                              initial.quality);
    codecLabel_ = label("Codec: ");
    codec_ = new wxTextCtrl(this, kCodec, "");
    // Stays hidden and disabled until compressionChanged finds User Defined selected.
    codec_->Disable();
    codec_->Hide();
    codecLabel_->Hide();
    // Kept so that updateEnabling can switch the whole video row together.
    videoRow_ = {fpsLabel, fps_, compressionLabel, compression_, qualityLabel_, quality_, codecLabel_, codec_};
    for (wxWindow* w : videoRow_) video->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    recording->Add(video, 0, wxEXPAND | wxALL, 3);
    recording->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 3);

    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    modeLabel_ = label("Record mode:");
    const wxString modes[] = {"Manual", "Scheduled"};
    mode_ = new wxChoice(this, kMode, wxDefaultPosition, wxDefaultSize, 2, modes);
    mode_->SetSelection(0);
    startLabel_ = label("      Start time:");
    // numericValidator accepts any decimal number or "inf", while the frame rate above must be
    // above 0.
    start_ = new wxTextCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxSize(60, -1), 0, numericValidator(&start_value_));
    stopLabel_ = label("Stop time:");
    stop_ = new wxTextCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxSize(60, -1), 0, numericValidator(&stop_value_));
    for (wxWindow* w : {static_cast<wxWindow*>(modeLabel_), static_cast<wxWindow*>(mode_),
                        static_cast<wxWindow*>(startLabel_), static_cast<wxWindow*>(start_),
                        static_cast<wxWindow*>(stopLabel_), static_cast<wxWindow*>(stop_)})
        modeRow->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    recording->Add(modeRow, 0, wxEXPAND | wxALL, 3);
    stack->Add(recording, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // With wxID_OK, the dialog's standard OK handling validates and transfers the fields before
    // closing.
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 3);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 3);
    buttons->Add(new wxButton(this, wxID_HELP, "Help"), 0, wxALL, 3);
    stack->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(stack);
}

void RecordSettingsDialog::updateEnabling() {
    const bool vrml = record3D_->GetValue(), video = record2D_->GetValue();
    const bool recording = vrml || video;
    modeLabel_->Enable(recording);
    mode_->Enable(recording);
    // Record mode needs some recording to be on, and the start and stop times also need Scheduled
    // mode.
    const bool times = recording && mode_->GetStringSelection() == "Scheduled";
    for (wxWindow* w : {static_cast<wxWindow*>(startLabel_), static_cast<wxWindow*>(start_),
                        static_cast<wxWindow*>(stopLabel_), static_cast<wxWindow*>(stop_)})
        w->Enable(times);
    for (wxWindow* w : {static_cast<wxWindow*>(vrmlLabel_), static_cast<wxWindow*>(vrmlFile_), vrmlBrowse_})
        w->Enable(vrml);
    for (wxWindow* w : {static_cast<wxWindow*>(videoLabel_), static_cast<wxWindow*>(videoFile_), videoBrowse_})
        w->Enable(video);
    for (wxWindow* w : videoRow_) w->Enable(video);
    // Must come after the row loop, which enables the codec field whenever video is on; the codec
    // is editable only for User Defined.
    codec_->Enable(video && compression_->GetSelection() == 3);
}

void RecordSettingsDialog::compressionChanged() {
    const int method = compression_->GetSelection();
    // Quality shows for Autoselect (1) and User Defined (3), and the codec only for User Defined.
    const bool quality = method == 1 || method == 3, codec = method == 3;
    qualityLabel_->Show(quality);
    quality_->Show(quality);
    codecLabel_->Show(codec);
    codec_->Show(codec);
    codec_->Enable(codec && record2D_->GetValue());
    // Reflows the sizers after the Show and Hide calls.
    Layout();
}

void RecordSettingsDialog::captureFormatChanged() {
    const wxString format = captureFormat_->GetStringSelection();
    wxFileName name(captureFile_->GetValue());
    // The extension is replaced only when it differs without regard to case: "shot.TIF" keeps its
    // extension under tif, and "shot.tif" becomes "shot.png" under png.
    if (name.GetExt().CmpNoCase(format) != 0) name.SetExt(format);
    captureFile_->SetValue(relativeForm(name.GetFullPath()));
}

// The doubles change only when Validate passes.
bool RecordSettingsDialog::accept() { return Validate() && TransferDataFromWindow(); }

void RecordSettingsDialog::browse(wxTextCtrl* text, const wxString& title, const wxString& filter) {
    const wxFileName current(text->GetValue());
    // A field with no folder part starts the chooser in the working folder.
    const wxString folder = current.GetPath().empty() ? wxGetCwd() : current.GetPath();
    // GetName drops the extension, so "clip.avi" is offered as "clip". The overwrite prompt asks
    // before an existing file is taken.
    wxFileDialog chooser(this, title, folder, current.GetName(), filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() == wxID_OK) text->SetValue(relativeForm(chooser.GetPath()));
}

RecordSettings RecordSettingsDialog::settings() const {
    RecordSettings s;
    s.captureFile = captureFile_->GetValue().ToStdString();
    s.captureFormat = captureFormat_->GetStringSelection().ToStdString();
    s.record3D = record3D_->GetValue();
    s.vrmlFile = vrmlFile_->GetValue().ToStdString();
    s.record2D = record2D_->GetValue();
    s.videoFile = videoFile_->GetValue().ToStdString();
    // Frame rate, start and stop come from the doubles rather than the fields, so they keep the
    // initial values until a transfer from the window.
    s.fps = fps_value_;
    static const char* const methods[] = {"none", "auto", "auto_lossless"};
    const int method = compression_->GetSelection();
    // Selections 0 to 2 give the preset names, as in compressionIndex; User Defined (3), or no
    // selection (-1), gives the codec field's text.
    s.compressMethod = method >= 0 && method < 3 ? methods[method] : codec_->GetValue().ToStdString();
    s.quality = quality_->GetValue();
    // Compared by label, as in updateEnabling.
    s.scheduled = mode_->GetStringSelection() == "Scheduled";
    s.start = start_value_;
    s.stop = stop_value_;
    return s;
}

}  // namespace tarnview
