// Recording state and record file names.
#include "VrmlRecorder.h"

#include "vrml/Doc2.h"
#include "vrml/VrmlField.h"

VrmlRecorder::VrmlRecorder() = default;
VrmlRecorder::~VrmlRecorder() = default;

// started_ is never cleared, so hasRecording() stays true after stop.
void VrmlRecorder::start(double t, std::string worldText)
{
    recording_ = true;
    started_ = true;
    startTime_ = t;
    stopTime_ = t;
    worldText_ = std::move(worldText);
    changes_.clear();
}

void VrmlRecorder::stop(double t)
{
    // A repeated stop is ignored, so the first stop time is kept.
    if (!recording_) return;
    recording_ = false;
    stopTime_ = t;
}

void VrmlRecorder::log(double t, const std::string& node, const std::string& field, const VrmlField& value)
{
    if (!recording_) return;
    // The Change owns its clone through the unique_ptr.
    changes_.push_back({t, node, field, value.clone()});
}

std::string VrmlRecorder::defaultFileName(const std::string& worldLocalName)
{
    const std::string::size_type slash = worldLocalName.find_last_of('/');
    // "worlds/a.wrl" gives "worlds/%f_anim_%n.wrl"; a name without '/' gives "%f_anim_%n.wrl".
    const std::string dir = slash == std::string::npos ? std::string() : worldLocalName.substr(0, slash + 1);
    return dir + "%f_anim_%n.wrl";
}

std::string VrmlRecorder::expandFileName(const std::string& pattern, const std::string& worldBase,
                                         const std::function<bool(const std::string&)>& exists)
{
    auto expand = [&](long number) {
        std::string out;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            // A '%' as the last character is copied as is; an unknown escape such as "%x" keeps
            // both characters.
            if (pattern[i] != '%' || i + 1 >= pattern.size()) {
                out += pattern[i];
                continue;
            }
            const char c = pattern[++i];
            if (c == 'f') out += worldBase;
            else if (c == 'n') out += std::to_string(number);
            else if (c == '%') out += '%';
            else {
                out += '%';
                out += c;
            }
        }
        return out;
    };
    bool numbered = false;
    // The character after each '%' is skipped, so "%%n" is an escaped percent followed by a
    // literal n, not a number slot.
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == '%') {
            numbered |= pattern[i + 1] == 'n';
            ++i;
        }
    }
    // Without "%n" the name is returned even if it exists.
    if (!numbered) return expand(0);
    for (long n = 1;; ++n) {
        std::string name = expand(n);
        // "a_%n.wrl" with a_1.wrl existing gives a_2.wrl; at 1000000 that name is returned whether
        // or not it exists.
        if (!exists(name) || n == 1000000) return name;
    }
}
