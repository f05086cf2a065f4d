// FigureWindow: what the figure commands and the property table reach of a figure.
#pragma once

#include "state/Figure.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

class Viewer;
class VrmlNodeViewpoint;

namespace tarnview {

enum class ViewerKind { Normal, Compact, Deployed };

// The order of the frame's switches; the on/off properties name them without regard to case.
enum FigureSwitch {
    kAntialiasing = 0, kHeadlight, kLighting, kTextures, kTransparency, kWireframe,
    kNavZones, kStatusbar, kToolbar, kFullscreen, kSwitchCount
};

// Navigation panel modes, in the order of the View menu's panel items.
enum class PanelMode { None = 0, Opaque = 1, Translucent = 2, Halfbar = 3, Bar = 4 };

// Simulation status shown by the frame.
enum class SimulationStatus { Disabled = 0, Stopped = 1, Paused = 2, Running = 3 };

// What a figure stores for the host without acting on it: callback texts and the recording and
// capture settings that the host's recording functions read back.
struct FigureSettings {
    std::map<std::string, std::string> callbacks;   // keyed by the lower-cased property name
    std::string record2DFileName = "%f_anim_%n.avi";
    std::string compressMethod = "auto";
    int compressQuality = 75;
    double framesPerSecond = 15.0;
    std::string captureFileName = "%f_anim_%n.tif";
    std::string captureFileFormat = "tif";

    // The texts a new figure starts with: the host's recording and capture functions.
    void setDefaultCallbacks();
    // The stored text, empty when none.
    const std::string& callback(const std::string& lowerCaseName) const;
};

// A window (or a test stand-in) that shows a World through a Viewer. The property table works only
// through this interface; the operations behind it are the window's.
class FigureWindow : public Figure {
public:
    FigureSettings settings;

    virtual Viewer& viewer() = 0;
    virtual ViewerKind kind() const = 0;

    virtual bool getSwitch(int index) const = 0;
    virtual void setSwitch(int index, bool on) = 0;

    virtual std::string title() const = 0;
    virtual void setTitle(const std::string& title) = 0;

    virtual PanelMode panelMode() const = 0;
    virtual void setPanelMode(PanelMode mode) = 0;
    virtual int speedIndex() const = 0;
    virtual void setNavigationSpeed(int index) = 0;
    virtual void setNavigationMode(int mode) = 0;   // 0 none, 1 walk, 2 examine, 3 fly
    virtual void setCameraBound(bool on) = 0;
    virtual void setZoom(double zoom) = 0;
    virtual void gotoViewpoint(VrmlNodeViewpoint* viewpoint) = 0;

    virtual SimulationStatus simulationStatus() const = 0;
    virtual void setSimulationStatus(SimulationStatus status) = 0;

    // The 3-D area on the screen: x, y, width, height (the panel band excluded).
    virtual std::array<int, 4> position() const = 0;
    virtual void setPosition(const std::array<int, 4>& rectangle) = 0;

    virtual bool record2D() const = 0;
    virtual void setRecord2D(bool on) = 0;

    // 0 asks for the automatic size; the result is the size the renderer put into effect.
    virtual int maxTextureSize() const = 0;
    virtual void setMaxTextureSize(int pixels) = 0;

    virtual void raiseWindow() = 0;

    // Reads the 3-D area's pixels, bottom row first, 3 (or 4 with alpha) bytes a pixel. With too
    // small a buffer, only the needed size is stored into size and false returned.
    virtual bool readFramePixels(std::uint8_t* buffer, std::size_t& size, bool alpha) = 0;
    // The size of the 3-D area in pixels.
    virtual std::array<int, 2> frameSize() const = 0;
};

}  // namespace tarnview
