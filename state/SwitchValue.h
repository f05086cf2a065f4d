// Conversion between host values and on/off switches.
#pragma once

#include "qlx.h"

namespace tarnview {

// "on" or "off" in any case; anything else, text or not, raises "VR:badpropval".
bool switchValue(const qaArray* value);

// The string "on" or "off".
qaArray* switchResult(bool on);

}  // namespace tarnview
