// The recorded animation as a VRML97 world: the world as it was when recording started, a
// TimeSensor, and per recorded field an interpolator (or, for types no interpolator carries, a
// Script) routed to that field so that every change comes back at its time.
#pragma once

#include "VrmlRecorder.h"

#include <string>

class Doc2;

namespace vrml::detail {

// Names of the nodes the replay adds (a number is appended when the world uses the name already).
constexpr const char* kRecordClockName = "LumoraRecordClock";
constexpr const char* kRecordNodePrefix = "LumoraRecord";

// The text of the replay world for the recording of recorder ending at endTime. world: the
// recorded world's address (EXTERNPROTO urls resolve against it). Changes that cannot be replayed
// (unknown node, a field without an eventIn, node values) are left out with a warning. Throws
// std::runtime_error when the recorded world text cannot be read back.
std::string buildReplayWorld(const VrmlRecorder& recorder, const std::string& worldText, const Doc2& world,
                             double endTime);

}  // namespace vrml::detail
