// Building the replay world: step changes encoded with pairs of equal keys, so that every value
// holds from its own time until the next change, as it did while recording.
#include "RecordReplay.h"

#include "../parser/VrmlParser.h"
#include "../writer/VrmlWriter.h"
#include "vrml/Doc2.h"
#include "vrml/System.h"
#include "vrml/VrmlMField.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/VrmlSField.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>

namespace vrml::detail {

namespace {

// Values are borrowed, not owned: they point at the target's own field or at a recorded change, so
// both must outlive the samples.
struct Sample {
    float fraction;
    const VrmlField* value;
};

// Returns nullptr when the registry has no built-in type of that name, so every caller must check
// the result.
VrmlNodePtr newBuiltin(const char* typeName)
{
    const VrmlNodeTypePtr* type = VrmlNodeTypeRegistry::builtins().find(typeName);
    return type ? (*type)->newNode(nullptr) : nullptr;
}

// Gives base unchanged if no node has that name, otherwise the first free base_2, base_3 and so
// on; e.g. with "Clock" and "Clock_2" taken the result is "Clock_3".
std::string uniqueName(const VrmlNamespace& scope, const std::string& base)
{
    if (!scope.findNode(base)) return base;
    for (int n = 2;; ++n) {
        std::string name = base + "_" + std::to_string(n);
        if (!scope.findNode(name)) return name;
    }
}

// The interpolator standing for a field type, or nullptr when none carries it.
const char* interpolatorFor(int type, const std::string& field)
{
    // The int is a VrmlField type code, as returned by hasEventIn.
    switch (type) {
    case VrmlField::SFFLOAT: return "ScalarInterpolator";
    case VrmlField::SFVEC3F: return "PositionInterpolator";
    case VrmlField::SFROTATION: return "OrientationInterpolator";
    case VrmlField::SFCOLOR: return "ColorInterpolator";
    case VrmlField::MFVEC3F:
        return field == "vector" || field == "set_vector" ? "NormalInterpolator" : "CoordinateInterpolator";
    default: return nullptr;
    }
}

// Appends the scalars of one value to a packed keyValue array.
template <typename MF>
void appendValue(MF& keyValue, const VrmlField& value)
{
    // Single values add MF::width scalars and MFFloat adds one float, but an MFVec3f value adds
    // its whole array, so one key then carries every point of that value.
    auto& out = keyValue.data();
    if constexpr (std::is_same_v<MF, VrmlMFFloat>) {
        out.push_back(static_cast<const VrmlSFFloat&>(value).get());
    } else if (value.fieldType() == VrmlField::MFVEC3F) {
        const auto& in = static_cast<const VrmlMFVec3f&>(value).data();
        out.insert(out.end(), in.begin(), in.end());
    } else {
        const float* v = value.fieldType() == VrmlField::SFROTATION ? static_cast<const VrmlSFRotation&>(value).get()
                         : value.fieldType() == VrmlField::SFCOLOR  ? static_cast<const VrmlSFColor&>(value).get()
                                                                    : static_cast<const VrmlSFVec3f&>(value).get();
        out.insert(out.end(), v, v + MF::width);
    }
}

// Step keys: key 0 holds the first value; each later change jumps at its own fraction.
void stepKeys(const std::vector<Sample>& samples, std::vector<float>& keys, std::vector<const VrmlField*>& values)
{
    // Example: samples (0,a), (0.4,b), (0.8,c) give keys 0, 0.4, 0.4, 0.8, 0.8, 1 with values a,
    // a, b, b, c, c. Equal values hold the level between keys, and equal keys make the jump. Needs
    // at least one sample, because front() and back() are read.
    keys.push_back(0.0f);
    values.push_back(samples.front().value);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        keys.push_back(samples[i].fraction);
        values.push_back(samples[i - 1].value);
        keys.push_back(samples[i].fraction);
        values.push_back(samples[i].value);
    }
    keys.push_back(1.0f);
    values.push_back(samples.back().value);
}

// Packs every value in key order. Because of &&, keyValue is not set when setting key fails, and
// false is returned if either step fails.
template <typename MF>
bool fillInterpolator(VrmlNode& interpolator, const std::vector<float>& keys, const std::vector<const VrmlField*>& values)
{
    MF keyValue;
    for (const VrmlField* v : values) appendValue(keyValue, *v);
    return interpolator.setField("key", VrmlMFFloat(keys)) && interpolator.setField("keyValue", keyValue);
}

// std::to_chars without a format writes the shortest text that reads back as the same float, so
// the script's comparisons use the exact sample fractions.
std::string fractionText(float f)
{
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, f);
    return std::string(buffer, r.ptr);
}

// A Script that sends value_changed = v<i> for the last change whose fraction has been reached.
VrmlNodePtr stepScript(int type, const std::vector<Sample>& samples)
{
    // Tests run from the last change down. Example: fractions 0, 0.3, 0.7 give "if (f >= 0.7) v2;
    // else if (f >= 0.3) v1; else v0". With one sample, v0 is sent unconditionally. Each value is
    // cloned into a field v<i>, which the code refers to by name.
    VrmlNodePtr node = newBuiltin("Script");
    VrmlNodeScript* script = node ? node->toScript() : nullptr;
    if (!script) return nullptr;
    const auto fieldType = static_cast<VrmlField::VrmlFieldType>(type);
    script->addEventIn("set_fraction", VrmlField::SFFLOAT);
    script->addEventOut("value_changed", fieldType);
    std::string code = "javascript:\nfunction set_fraction(f, t) {\n";
    for (std::size_t i = samples.size(); i-- > 1;) {
        code += std::string(i + 1 == samples.size() ? "  if" : "  else if") + " (f >= " + fractionText(samples[i].fraction) +
                ") value_changed = v" + std::to_string(i) + ";\n";
    }
    code += samples.size() > 1 ? "  else value_changed = v0;\n}\n" : "  value_changed = v0;\n}\n";
    for (std::size_t i = 0; i < samples.size(); ++i)
        script->addField("v" + std::to_string(i), fieldType, samples[i].value->clone());
    node->setField("url", VrmlMFString({code}));
    return node;
}

}  // namespace

std::string buildReplayWorld(const VrmlRecorder& recorder, const std::string& worldText, const Doc2& world, double endTime)
{
    // Inline nodes are not loaded, so they are written back as references and not as their
    // contents.
    LoadContext context;
    context.loadInlines = false;
    ParsedDocument parsed;
    try {
        parsed = parseDocumentText(worldText, world, context);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("The recorded world could not be read back: ") + e.what());
    }
    VrmlNamespace& scope = *parsed.scope;
    const double t0 = recorder.startTime();
    // The cycle lasts at least until endTime and is stretched to reach the last change. The
    // negated test also turns NaN, zero or negative durations into 1 second.
    double duration = endTime - t0;
    for (const auto& c : recorder.changes()) duration = std::max(duration, c.time - t0);
    if (!(duration > 0)) duration = 1.0;

    // The changes of each (node, field), in the order the pairs were first changed.
    std::vector<std::pair<std::string, std::string>> order;
    // A std::map iterates in sorted order, so order keeps the sequence of first changes and the
    // written nodes follow the recording.
    std::map<std::pair<std::string, std::string>, std::vector<const VrmlRecorder::Change*>> byField;
    for (const auto& c : recorder.changes()) {
        auto key = std::make_pair(c.node, c.field);
        auto& list = byField[key];
        if (list.empty()) order.push_back(key);
        // Several changes at one time: the last one is what the world showed.
        if (!list.empty() && list.back()->time == c.time) list.back() = &c;
        else list.push_back(&c);
    }

    // The clock starts at the recording's start and loops over duration, so its fraction_changed
    // equals (time - t0) / duration, the same scale as the sample fractions.
    VrmlNodePtr clock = newBuiltin("TimeSensor");
    if (!clock) throw std::runtime_error("The TimeSensor node type is missing.");
    // Passing scope registers the name, so later uniqueName calls see it.
    clock->setName(uniqueName(scope, kRecordClockName), &scope);
    clock->setField("cycleInterval", VrmlSFTime(duration));
    clock->setField("startTime", VrmlSFTime(t0));
    clock->setField("loop", VrmlSFBool(true));
    std::vector<VrmlNodePtr> added{clock};

    int counter = 0;
    for (const auto& key : order) {
        const auto& [nodeName, fieldName] = key;
        const auto& changes = byField[key];
        VrmlNodePtr target = scope.findNode(nodeName);
        if (!target) {
            theSystem->warn("Recording: node '%s' is not in the recorded world; its changes are left out.", nodeName.c_str());
            continue;
        }
        // hasEventIn gives the event's type code, or 0 when the node has no such eventIn.
        const int type = target->hasEventIn(fieldName);
        if (!type) {
            theSystem->warn("Recording: '%s' of node '%s' receives no events; its changes are left out.",
                            fieldName.c_str(), nodeName.c_str());
            continue;
        }
        if (type == VrmlField::SFNODE || type == VrmlField::MFNODE) {
            theSystem->warn("Recording: node values of '%s.%s' cannot be replayed; they are left out.", nodeName.c_str(),
                            fieldName.c_str());
            continue;
        }
        // The value before the first change: the field as the world had it when recording started.
        const std::string plain = fieldName.rfind("set_", 0) == 0 && target->hasField(fieldName.substr(4))
                                      ? fieldName.substr(4)
                                      : fieldName;
        // If the field is missing or has another type, the first change stands in for the starting
        // value.
        const VrmlField* initial = target->getField(plain);
        if (!initial || initial->fieldType() != type) initial = changes.front()->value.get();

        // The starting value sits at fraction 0. Changes of the wrong type are dropped, and times
        // are clamped, so a change after endTime still lands at most at 1.
        std::vector<Sample> samples{{0.0f, initial}};
        for (const auto* c : changes) {
            if (c->value->fieldType() != type) continue;
            const float f = static_cast<float>(std::clamp((c->time - t0) / duration, 0.0, 1.0));
            samples.push_back({f, c->value.get()});
        }

        const char* interpolatorType = interpolatorFor(type, fieldName);
        bool sameLength = true;
        // Every key of an MFVec3f interpolator must hold the same number of points as the starting
        // value; otherwise the step Script is used.
        if (type == VrmlField::MFVEC3F)
            for (const auto& s : samples)
                sameLength &= static_cast<const VrmlMFVec3f*>(s.value)->size() == static_cast<const VrmlMFVec3f*>(initial)->size();
        VrmlNodePtr player;
        if (interpolatorType && sameLength) {
            player = newBuiltin(interpolatorType);
            std::vector<float> keys;
            std::vector<const VrmlField*> values;
            stepKeys(samples, keys, values);
            bool ok = false;
            switch (type) {
            case VrmlField::SFFLOAT: ok = fillInterpolator<VrmlMFFloat>(*player, keys, values); break;
            case VrmlField::SFVEC3F: ok = fillInterpolator<VrmlMFVec3f>(*player, keys, values); break;
            case VrmlField::SFROTATION: ok = fillInterpolator<VrmlMFRotation>(*player, keys, values); break;
            case VrmlField::SFCOLOR: ok = fillInterpolator<VrmlMFColor>(*player, keys, values); break;
            // Normal and Coordinate interpolators both take MFVec3f key values, so one case serves
            // both.
            default: ok = fillInterpolator<VrmlMFVec3f>(*player, keys, values); break;
            }
            if (!ok) player = nullptr;
        } else {
            player = stepScript(type, samples);
        }
        if (!player) {
            theSystem->warn("Recording: the changes of '%s.%s' could not be turned into nodes.", nodeName.c_str(), fieldName.c_str());
            continue;
        }
        // counter only advances for nodes that were added, so the numbers have no gaps; uniqueName
        // still steers clear of names already in the world.
        player->setName(uniqueName(scope, std::string(kRecordNodePrefix) + std::to_string(++counter)), &scope);
        // Chain: clock fraction → player set_fraction → player value_changed → the recorded
        // eventIn of the target.
        clock->addRoute("fraction_changed", player, "set_fraction");
        player->addRoute("value_changed", target, fieldName);
        added.push_back(player);
    }

    // The parsed roots are copied and the new nodes appended, and the writer gets the scope
    // holding the DEF names and the new routes' nodes.
    std::vector<VrmlNodePtr> roots = parsed.roots;
    roots.insert(roots.end(), added.begin(), added.end());
    std::ostringstream out;
    VrmlWriter(out).writeDocument(&scope, roots);
    return out.str();
}

}  // namespace vrml::detail
