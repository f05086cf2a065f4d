// The frame's capture and recording parameters command: the dialog filled from the figure and its
// World, and what OK stores back.
#include "viewer/ViewerWX.h"

#include "state/World.h"
#include "viewer/FigureCallbacks.h"
#include "viewer/RecordSettingsDialog.h"
#include "viewer/ViewerIds.h"
#include "vrml/VrmlScene.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

#include <algorithm>

namespace tarnview {

// The capture and 2-D video values come from the figure's settings, the 3-D recording and schedule
// from the scene, and the 2-D switch from the frame.
RecordSettings ViewerWX::recordSettings() {
    VrmlScene& scene = world_.scene();
    RecordSettings s;
    s.captureFile = settings.captureFileName;
    s.captureFormat = settings.captureFileFormat;
    s.record3D = scene.getRecord3D();
    s.vrmlFile = scene.getRecordFileName();
    s.record2D = record2D_;
    s.videoFile = settings.record2DFileName;
    s.fps = settings.framesPerSecond;
    s.compressMethod = settings.compressMethod;
    s.quality = settings.compressQuality;
    s.scheduled = scene.isScheduledRecording();
    s.start = scene.getRecordStart();
    s.stop = scene.getRecordStop();
    return s;
}

// Writes the dialog values back. Quality is clamped to 0..100, and a frame rate of zero or less is
// ignored, which keeps the previous one.
void ViewerWX::storeRecordSettings(const RecordSettings& s) {
    VrmlScene& scene = world_.scene();
    scene.setScheduledRecording(s.scheduled);
    scene.setRecordInterval(s.start, s.stop);
    scene.setRecord3D(s.record3D);
    scene.setRecordFileName(s.vrmlFile);
    record2D_ = s.record2D;
    settings.record2DFileName = s.videoFile;
    settings.compressQuality = std::clamp(s.quality, 0, 100);
    if (s.fps > 0) settings.framesPerSecond = s.fps;
    settings.captureFileName = s.captureFile;
    settings.captureFileFormat = s.captureFormat;
    settings.compressMethod = s.compressMethod;
}

// Whatever the ending, the recording controls follow the settings; a recording nothing is to be
// made of any more is stopped.
void ViewerWX::applyRecordEnabling() {
    VrmlScene& scene = world_.scene();
    // Recording is possible if either 3-D or 2-D recording is on. Start is enabled only when the
    // scene is not already recording.
    const bool enabled = scene.getRecord3D() || record2D_;
    if (toolbar_ != nullptr) toolbar_->EnableTool(ids::toggleRecording, enabled);
    enableMenu(ids::startRecording, enabled && !scene.isRecording());
    // A running scene recording is stopped when both kinds have been switched off.
    if (!enabled && scene.isRecording()) scene.stopRecording();
}

void ViewerWX::editRecordSettings() {
    RecordSettingsDialog dialog(this, recordSettings());
    dialog.Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The Help button only sends the help command to the host, and only for non-Deployed
        // viewers.
        if (kind_ != ViewerKind::Deployed) evaluateInHost("lumorahelp('lumora_recordprm');");
    }, wxID_HELP);
    // Only OK stores the values, but the enabling is reapplied in every case.
    if (dialog.ShowModal() == wxID_OK) storeRecordSettings(dialog.settings());
    applyRecordEnabling();
}

}  // namespace tarnview
