// The capture and recording parameters dialog: the figure's frame capture and video settings and the
// World's VRML recording settings in one place. The frame fills it, shows it modally and, after OK,
// stores what it reads back.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace tarnview {

struct RecordSettings {
    std::string captureFile = "%f_anim_%n.tif";
    std::string captureFormat = "tif";
    bool record3D = false;
    std::string vrmlFile;
    bool record2D = false;
    std::string videoFile = "%f_anim_%n.avi";
    double fps = 15;
    std::string compressMethod = "auto";   // "none", "auto", "auto_lossless" or a codec's name
    int quality = 75;
    bool scheduled = false;
    double start = 0, stop = 0;
};

class RecordSettingsDialog : public wxDialog {
public:
    RecordSettingsDialog(wxWindow* parent, const RecordSettings& initial);

    // What the controls hold now (after OK: what the user chose).
    RecordSettings settings() const;

    // The dialog's reactions, run by its events; tests call them after changing a control.
    void updateEnabling();
    void captureFormatChanged();
    void compressionChanged();
    // OK's checks and transfer without ending the modal loop: false keeps the dialog open.
    bool accept();

    wxTextCtrl* captureFileText() const { return captureFile_; }
    wxChoice* captureFormatChoice() const { return captureFormat_; }
    wxCheckBox* vrmlBox() const { return record3D_; }
    wxCheckBox* videoBox() const { return record2D_; }
    wxTextCtrl* vrmlFileText() const { return vrmlFile_; }
    wxTextCtrl* fpsText() const { return fps_; }
    wxChoice* compressionChoice() const { return compression_; }
    wxSpinCtrl* qualitySpin() const { return quality_; }
    wxTextCtrl* codecText() const { return codec_; }
    wxChoice* modeChoice() const { return mode_; }
    wxTextCtrl* startText() const { return start_; }
    wxTextCtrl* stopText() const { return stop_; }

private:
    void browse(wxTextCtrl* text, const wxString& title, const wxString& filter);
    void layout(const RecordSettings& initial);

    double start_value_ = 0, stop_value_ = 0, fps_value_ = 15;
    wxTextCtrl* captureFile_ = nullptr;
    wxChoice* captureFormat_ = nullptr;
    wxCheckBox* record3D_ = nullptr;
    wxCheckBox* record2D_ = nullptr;
    wxStaticText* vrmlLabel_ = nullptr;
    wxTextCtrl* vrmlFile_ = nullptr;
    wxWindow* vrmlBrowse_ = nullptr;
    wxStaticText* videoLabel_ = nullptr;
    wxTextCtrl* videoFile_ = nullptr;
    wxWindow* videoBrowse_ = nullptr;
    wxTextCtrl* fps_ = nullptr;
    wxChoice* compression_ = nullptr;
    wxStaticText* qualityLabel_ = nullptr;
    wxSpinCtrl* quality_ = nullptr;
    wxStaticText* codecLabel_ = nullptr;
    wxTextCtrl* codec_ = nullptr;
    wxStaticText* modeLabel_ = nullptr;
    wxChoice* mode_ = nullptr;
    wxStaticText* startLabel_ = nullptr;
    wxTextCtrl* start_ = nullptr;
    wxStaticText* stopLabel_ = nullptr;
    wxTextCtrl* stop_ = nullptr;
    std::vector<wxWindow*> videoRow_;
};

}  // namespace tarnview
