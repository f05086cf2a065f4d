// ScriptPrelude: the field classes every script sees (SFVec3f, SFRotation, MFString, ...), written
// in the script language itself and run once when a world's script heap is made.
#pragma once

namespace vrml::script {

// ECMAScript source defining the SF and MF constructors and their methods as globals.
const char* preludeSource();

}  // namespace vrml::script
