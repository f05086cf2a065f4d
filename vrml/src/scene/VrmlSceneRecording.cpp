// VrmlScene: recording of field changes, the record file and the simple-chain text.
#include "vrml/VrmlScene.h"

#include "../record/RecordReplay.h"
#include "../record/VrmlRecorder.h"
#include "../writer/AtomicFile.h"
#include "../writer/SimpleChainWriter.h"
#include "vrml/System.h"
#include "vrml/Viewer.h"
#include "vrml/VrmlNodeGroup.h"

#include <sstream>
#include <sys/stat.h>

void VrmlScene::saveSimpleChain(std::ostream& out)
{
    vrml::detail::writeSimpleChain(out, *root_);
}

// The world's current text is saved as the starting state for the replay; if it cannot be written,
// recording does not start and viewers are not told.
void VrmlScene::startRecording()
{
    if (recorder_->isRecording()) return;
    // The world as it is now is what the replay starts from.
    std::ostringstream world;
    try {
        save(world);
    } catch (const std::exception& e) {
        theSystem->error("Recording of '%s' did not start: %s", doc_.url().c_str(), e.what());
        return;
    }
    recorder_->start(getTime(), world.str());
    for (Viewer* v : std::vector<Viewer*>(viewers_)) v->onRecordingStarted();
}

// Stopping also writes the record file when 3D recording is on; a write failure is only warned
// about.
void VrmlScene::stopRecording()
{
    if (!recorder_->isRecording()) return;
    recorder_->stop(getTime());
    for (Viewer* v : std::vector<Viewer*>(viewers_)) v->onRecordingStopped();
    if (recorder_->record3D && !saveRecord())
        theSystem->warn("The recording of '%s' could not be written to '%s'.", doc_.url().c_str(), expandedRecordFileName().c_str());
}

bool VrmlScene::isRecording() const
{
    return recorder_->isRecording();
}

void VrmlScene::setRecord3D(bool on)
{
    recorder_->record3D = on;
}

bool VrmlScene::getRecord3D() const
{
    return recorder_->record3D;
}

void VrmlScene::setScheduledRecording(bool on)
{
    recorder_->scheduled = on;
}

bool VrmlScene::isScheduledRecording() const
{
    return recorder_->scheduled;
}

void VrmlScene::setRecordInterval(double start, double stop)
{
    recorder_->intervalStart = start;
    recorder_->intervalStop = stop;
}

double VrmlScene::getRecordStart() const
{
    return recorder_->intervalStart;
}

double VrmlScene::getRecordStop() const
{
    return recorder_->intervalStop;
}

// Without a set name, a default is derived from the document's local name the first time it is
// asked for.
const std::string& VrmlScene::getRecordFileName()
{
    if (recorder_->fileName.empty()) recorder_->fileName = VrmlRecorder::defaultFileName(doc_.localName());
    return recorder_->fileName;
}

void VrmlScene::setRecordFileName(const std::string& name)
{
    recorder_->fileName = name;
}

// The name is expanded against the document's base URL; the expansion is given a check for whether
// a path already exists.
std::string VrmlScene::expandedRecordFileName()
{
    return VrmlRecorder::expandFileName(getRecordFileName(), doc_.urlBase(), [](const std::string& name) {
        struct stat info{};
        return ::stat(name.c_str(), &info) == 0;
    });
}

void VrmlScene::logChange(const std::string& nodeName, const std::string& fieldName, const VrmlField& value)
{
    recorder_->log(getTime(), nodeName, fieldName, value);
}

// Builds the replay document from the world text taken at the start of recording, or from the
// current world if nothing was recorded, and writes it atomically; any failure is reported and
// gives false.
bool VrmlScene::saveRecord()
{
    std::string worldText = recorder_->worldText();
    std::string text;
    try {
        if (!recorder_->hasRecording()) {
            std::ostringstream world;
            save(world);
            worldText = world.str();
        }
        text = vrml::detail::buildReplayWorld(*recorder_, worldText, doc_, recorder_->endTime(getTime()));
    } catch (const std::exception& e) {
        theSystem->error("%s", e.what());
        return false;
    }
    const std::string fileName = expandedRecordFileName();
    std::string error;
    if (!vrml::detail::writeFileAtomically(fileName, text, error)) {
        theSystem->error("%s", error.c_str());
        return false;
    }
    return true;
}
