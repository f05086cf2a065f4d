// Fuzz target of the script loader and binding: any bytes as a Script node's ECMAScript code, run
// against a small world (initialize, eventIns of several types, time passing, shutdown), must end
// in warnings at worst, never in a crash, a leak or a hang.
#include "../src/script/ScriptHeap.h"
#include "vrml/System.h"
#include "vrml/VrmlScene.h"
#include "vrml/fields.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class QuietSystem : public System {
public:
    void verror(const char*, va_list) override {}
    void vwarn(const char*, va_list) override {}
    void vinform(const char*, va_list) override {}
    void vdebug(const char*, va_list) override {}
};

const char* kWorld = R"(#VRML V2.0 utf8
DEF T Transform { children Shape { appearance Appearance { material DEF M Material { } } geometry Box { } } }
DEF CLOCK TimeSensor { loop TRUE cycleInterval 1 }
DEF S Script {
  directOutput TRUE
  eventIn SFTime go
  eventIn SFFloat set_fraction
  eventIn SFVec3f set_position
  eventIn MFString set_text
  eventOut SFVec3f position
  eventOut SFRotation turn
  eventOut SFColor color
  eventOut SFBool flag
  field SFNode t USE T
  field SFNode m USE M
  field MFFloat numbers [ 1 2 3 ]
  field SFInt32 count 0
}
ROUTE CLOCK.fraction_changed TO S.set_fraction
ROUTE S.position TO T.set_translation
ROUTE S.turn TO T.set_rotation
ROUTE S.color TO M.set_diffuseColor
)";

// The world file, written once per process.
const std::string& worldFile() {
    static const std::string name = [] {
        char path[] = "/tmp/lumora-script-fuzz-XXXXXX.wrl";
        const int fd = mkstemps(path, 4);
        if (fd >= 0) close(fd);
        std::ofstream(path) << kWorld;
        return std::string(path);
    }();
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSystem quiet;
    theSystem = &quiet;
    VrmlScene scene(worldFile());
    try {
        scene.open();
    } catch (...) {
        return 0;
    }
    vrml::script::ScriptHeap* heap = scene.scriptHeap();
    heap->setInstructionBudget(1);
    heap->setMemoryLimit(std::size_t(8) << 20);
    VrmlNodePtr script = scene.findNode("S");
    if (!script) return 0;
    script->setField("url", VrmlMFString({"javascript:" + std::string(reinterpret_cast<const char*>(data), size)}));
    for (int step = 0; step < 3; ++step) {
        scene.setTime(step * 0.25);
        scene.update();
        if (VrmlNodePtr s = scene.findNode("S")) {
            s->eventIn(step, "go", VrmlSFTime(step));
            s->eventIn(step, "set_position", VrmlSFVec3f(1, float(step), 3));
            s->eventIn(step, "set_text", VrmlMFString({"a", "b"}));
        }
    }
    return 0;
}
