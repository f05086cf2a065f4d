// Figure commands.
#include "viewer/FigureCommands.h"

#include "scene/WorldLookup.h"
#include "state/ModuleState.h"
#include "state/Results.h"
#include "viewer/FigureProperties.h"
#include "viewer/FigureWindow.h"
#include "viewer/ViewerWX.h"
#include "vrml/System.h"

#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <wx/app.h>

#include <cmath>
#include <string>

namespace tarnview {

namespace {

// The host's text of a char argument (the argument check has made sure it is one).
std::string textArgument(const qaArray* value) {
    // The host data is taken as that many chars with no terminator of its own, so the length comes
    // from the element count, not from a trailing zero.
    return {static_cast<const char*>(qaGetData(value)), static_cast<std::size_t>(qaGetNumberOfElements(value))};
}

// glGetString gives null without a current context or on error; the empty string stands in so
// qaCreateString always gets text.
const char* glText(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

}  // namespace

// A registered figure that is not a FigureWindow fails the dynamic_cast and raises the same
// "Invalid figure." as an identifier that is not registered, such as 0.
FigureWindow& lookupFigure(const qaArray* argument) {
    if (!qaIsDouble(argument)) qlxErrMsgIdAndTxt("VR:invalidinarg", "Figure identifier must be a number.");
    Figure* figure = ModuleState::instance().figures.find(identifierFrom(argument));
    auto* window = dynamic_cast<FigureWindow*>(figure);
    if (window == nullptr) qlxErrMsgIdAndTxt("VR:invalidfigure", "Invalid figure.");
    return *window;
}

void lmt3ViewSceneCreate(int nlhs, qaArray* plhs[], int, const qaArray* prhs[]) {
    // The position is checked before the world is looked up, so a bad position raises its own
    // error even when the world argument is also wrong.
    if (qaGetNumberOfElements(prhs[2]) != 4) qlxErrMsgIdAndTxt("VR:invalidinarg", "Position must be a 4-element vector.");
    ModuleState& state = ModuleState::instance();
    World& world = lookupWorld(state.worlds, prhs[1]);
    if (!state.windowingLibraryStarted || wxTheApp == nullptr)
        qlxErrMsgIdAndTxt("VR:nowindows", "Viewer windows need Initialize and an X display.");
    // A deployed module always gets the deployed viewer; otherwise a positive option picks the
    // compact one, so 1 gives Compact while 0 or -1 give Normal.
    const ViewerKind kind = state.deployed ? ViewerKind::Deployed
                            : qaGetScalar(prhs[3]) > 0 ? ViewerKind::Compact
                                                       : ViewerKind::Normal;
    const double* p = qaGetPr(prhs[2]);
    // Each coordinate is truncated toward zero: 10.9 becomes 10 and -2.5 becomes -2.
    const auto at = [p](int i) { return static_cast<int>(std::trunc(p[i])); };
    // The window owns itself: it goes when it is closed.
    auto* figure = new ViewerWX(world, at(0), at(1), at(2), at(3), kind, "Virtual Reality");
    // The identifier is handed out before the default callback texts are set, and the figure is
    // registered even when the caller asks for no output.
    const auto identifier = state.figures.add(figure);
    if (nlhs >= 1) plhs[0] = doubleResult(identifier);
    figure->settings.setDefaultCallbacks();
}

// Two passes: first the window whose viewer is the current viewer; failing that, every primary
// viewer is made current in turn. In both passes a later match overwrites an earlier one, so the
// last match in registry order wins; with no match the result is 0.
void getCurrentFigure(int, qaArray* plhs[], int, const qaArray*[]) {
    FigureRegistry& figures = ModuleState::instance().figures;
    FigureRegistry::Identifier found = 0;
    figures.forEach([&](FigureRegistry::Identifier identifier, Figure& figure) {
        auto* window = dynamic_cast<FigureWindow*>(&figure);
        if (window != nullptr && &window->viewer() == Viewer::getCurrent()) found = identifier;
    });
    if (found == 0)
        figures.forEach([&](FigureRegistry::Identifier identifier, Figure& figure) {
            auto* window = dynamic_cast<FigureWindow*>(&figure);
            if (window != nullptr && window->viewer().isPrimary()) {
                window->viewer().setCurrent();
                found = identifier;
            }
        });
    plhs[0] = doubleResult(found);
}

void getFigurePropertyCommand(int nlhs, qaArray* plhs[], int, const qaArray* prhs[]) {
    // With no output asked for, the function returns before the figure argument is even checked.
    if (nlhs < 1) return;
    FigureWindow& figure = lookupFigure(prhs[1]);
    plhs[0] = getFigureProperty(figure, textArgument(prhs[2]).c_str());
}

void setFigurePropertyCommand(int, qaArray*[], int, const qaArray* prhs[]) {
    FigureWindow& figure = lookupFigure(prhs[1]);
    setFigureProperty(figure, textArgument(prhs[2]).c_str(), prhs[3]);
}

void enumFigurePropertiesCommand(int, qaArray* plhs[], int, const qaArray* prhs[]) {
    plhs[0] = enumFigureProperties(textArgument(prhs[1]).c_str());
}

// The library's own service, not the module's system object; the second text has no use in it.
void generateFile(int, qaArray* plhs[], int, const qaArray* prhs[]) {
    // The generated file text is copied into a new host string.
    plhs[0] = qaCreateString(defaultSystem().generateFile(textArgument(prhs[1])).c_str());
}

// The dimensions run colour, then x, then y: a 640 x 480 frame gives a 3 x 640 x 480 array of
// 921600 bytes.
qaArray* captureFigureImage(FigureWindow& figure) {
    const auto [w, h] = figure.frameSize();
    const qaSize dims[3] = {3, static_cast<qaSize>(w), static_cast<qaSize>(h)};
    qaArray* image = qaCreateNumericArray(3, dims, qaUINT8_CLASS, qaREAL);
    // Column-major 3 x w x h is exactly the read-back's order (rows bottom first, R G B per pixel),
    // so the pixels land in place in a single pass.
    std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
    // The read-back writes straight into the array's data, with the byte count computed above as
    // its limit.
    if (!figure.readFramePixels(static_cast<std::uint8_t*>(qaGetData(image)), size, false))
        qlxErrMsgIdAndTxt("VR:captureerror", "Error capturing figure.");
    return image;
}

void captureFigure(int nlhs, qaArray* plhs[], int, const qaArray* prhs[]) {
    // As with the property read, no output means no capture and no check of the figure argument.
    if (nlhs < 1) return;
    plhs[0] = captureFigureImage(lookupFigure(prhs[1]));
}

// The struct is 1 x 1 with exactly these three fields, each filled with a new string in element 0.
void getOpenGLProperties(int, qaArray* plhs[], int, const qaArray*[]) {
    const char* names[] = {"renderer", "vendor", "version"};
    qaArray* facts = qaCreateStructMatrix(1, 1, 3, names);
    // Without a current context there is nothing to ask; the fields stay empty.
    const bool current = glXGetCurrentContext() != nullptr;
    qaSetField(facts, 0, "renderer", qaCreateString(current ? glText(GL_RENDERER) : ""));
    qaSetField(facts, 0, "vendor", qaCreateString(current ? glText(GL_VENDOR) : ""));
    qaSetField(facts, 0, "version", qaCreateString(current ? glText(GL_VERSION) : ""));
    plhs[0] = facts;
}

}  // namespace tarnview
