// ViewerWX: a figure's top-level window — a frame with menus, toolbar and status bar around a 3-D
// canvas, and at the same time the scene library's OpenGL viewer of the World it shows.
#pragma once

#include "viewer/FigureWindow.h"
#include "viewer/NavigationPanel.h"
#include "viewer/RecordSettingsDialog.h"
#include "vrml/ViewerOpenGL.h"

#include <wx/accel.h>
#include <wx/frame.h>

#include <array>
#include <memory>
#include <string>

// Only pointers to these wx classes are held by the toolbar, combo, status bar, menu and sizer
// fields below, so declarations are enough here.
class wxComboBox;
class wxMenu;
class wxMenuBar;
class wxSizer;
class wxStatusBar;
class wxToolBar;

namespace tarnview {

// The canvas is held by pointer and the World by reference, so neither needs its full definition
// in this header.
class ViewerGLCanvas;
class World;

// viewer() returns *this and isCurrentViewer() compares against this, so the FigureWindow calls,
// the wx frame and the OpenGL viewer all act on one object.
class ViewerWX : public wxFrame, public ViewerOpenGL, public FigureWindow {
public:
    // The window is shown at once; its canvas is placed at (x, y) with the given size.
    ViewerWX(World& world, int x, int y, int width, int height, ViewerKind kind, const wxString& title);
    ~ViewerWX() override;

    // --- Figure ---
    World& world() const override { return world_; }
    void requestRepaint() override;
    void tick() override;
    void destroyFigure() override;

    // --- FigureWindow ---
    Viewer& viewer() override { return *this; }
    ViewerKind kind() const override { return kind_; }
    bool getSwitch(int index) const override;
    void setSwitch(int index, bool on) override;
    std::string title() const override;
    void setTitle(const std::string& title) override;
    PanelMode panelMode() const override { return panelMode_; }
    void setPanelMode(PanelMode mode) override;
    int speedIndex() const override { return speedIndex_; }
    void setNavigationSpeed(int index) override;
    void setNavigationMode(int mode) override;
    void setCameraBound(bool on) override;
    void setZoom(double zoom) override;
    void gotoViewpoint(VrmlNodeViewpoint* viewpoint) override;
    SimulationStatus simulationStatus() const override { return simulation_; }
    void setSimulationStatus(SimulationStatus status) override;
    // The four ints are x, y, width and height, the order the Position property's error message
    // names.
    std::array<int, 4> position() const override;
    void setPosition(const std::array<int, 4>& rectangle) override;
    bool record2D() const override { return record2D_; }
    void setRecord2D(bool on) override;
    int maxTextureSize() const override;
    void setMaxTextureSize(int pixels) override;
    void raiseWindow() override;
    bool readFramePixels(std::uint8_t* buffer, std::size_t& size, bool alpha) override;
    std::array<int, 2> frameSize() const override;

    // --- what the canvas and the library call ---
    void render();
    void windowSize(int& width, int& height) const override;
    void setCursor(int index) override;
    void drawOverlay() override;
    void swapBuffers() override;
    void requestRedraw() override;
    void resetUserNavigation() override;
    double getRecommendedMovementStep() const override;
    void onViewpointsChanged(bool boundGone) override;
    void onWorldReloadComplete() override;
    void onTimeChanged(double t) override;
    void onRecordingStarted() override;
    void onRecordingStopped() override;
    void onRecordFrame() override;

    int barHeight() const { return barHeight_; }
    // Dereferences canvas_ without a check; canvas_ starts as nullptr, so it must have been set
    // before this is called.
    ViewerGLCanvas& canvas() { return *canvas_; }
    bool isCurrentViewer() const { return Viewer::getCurrent() == this; }
    // Goes through getSwitch and setSwitch, so a toggle does whatever setting the opposite value
    // directly would do.
    void toggleSwitch(int index) { setSwitch(index, !getSwitch(index)); }
    void zoomIn();
    void zoomOut();
    void straightenUpLevel();
    void undoMove() { popCameraState(); }
    void runCallback(const char* propertyName);
    // Refreshes all four status fields (nothing while the status bar switch is off).
    void updateStatus();
    void rebuildViewpoints();
    // Only raises the flag; this call draws nothing.
    void markRedraw() { redrawFlag_ = true; }

    // --- the navigation panel (ViewerPanel.cpp) ---
    enum class PanelPointer { Press, Release, Hover, Leave };
    void placePanel(int width, int height);
    bool panelHit(int x, int y) const;
    void panelPointer(PanelPointer what, int x, int y);
    void panelAction(std::int32_t id);
    const NavigationPanel& panel() const { return panel_; }

    // --- the capture and recording parameters (ViewerRecordSettings.cpp) ---
    RecordSettings recordSettings();
    void storeRecordSettings(const RecordSettings& s);
    void applyRecordEnabling();
    void editRecordSettings();

private:
    void loadPanel();
    void lightPanelButtons();
    bool panelVisible() const;
    void tickPanel();
    void drawPanelImage(int canvasHeight);
    void attachScene();
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void bindCommands();
    void installAccelerators();
    void setSimulationTools();
    void setStatusField(int field, const wxString& text);
    void statusViewpoint();
    void statusCamera();
    void showBar(wxWindow* bar, int switchIndex, bool on);
    void placeCanvas(std::array<int, 4> rectangle);
    void lockSize();
    void unlockSize();
    void setFullscreen(bool on);
    void onKey(wxKeyEvent& event, bool down);
    void onClose(wxCloseEvent& event);
    void reloadWorld();
    void saveWorldAs();
    void removeCurrentViewpoint();
    void simulationCommand();
    void toggleWorldRecording();
    void runRecordingSteps();
    void checkMenu(int id, bool on);
    void enableMenu(int id, bool on);
    void runDeleteHook();

    // Deferred geometry: while on, sizes are only noted and then applied at once.
    void DoGetPosition(int* x, int* y) const override;
    // These are the wxWindow virtuals behind GetPosition, GetSize and SetSize, so every geometry
    // query and change on the frame passes through these overrides, including those wx makes
    // itself.
    void DoGetSize(int* width, int* height) const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

    // A reference bound at construction, so a window shows one World for its whole life; the tests
    // expect a closed window to be freed after its World is gone without touching it.
    World& world_;
    ViewerKind kind_;
    ViewerGLCanvas* canvas_ = nullptr;
    wxSizer* sizer_ = nullptr;
    wxToolBar* toolbar_ = nullptr;
    wxComboBox* viewpointCombo_ = nullptr;
    wxComboBox* navigationCombo_ = nullptr;
    wxStatusBar* statusBar_ = nullptr;
    wxMenuBar* menuBar_ = nullptr;
    wxMenu* viewpointsMenu_ = nullptr;
    wxMenu* simulationMenu_ = nullptr;
    // By default the status bar and toolbar are shown, and navigation zones and fullscreen are
    // off.
    std::array<bool, 4> frameSwitches_{false, true, true, false};   // NavZones, Statusbar, Toolbar, Fullscreen
    SimulationStatus simulation_ = SimulationStatus::Stopped;
    std::array<wxAcceleratorEntry, 3> accelerators_;
    std::array<wxCursor, 6> cursors_;
    PanelMode panelMode_ = PanelMode::Halfbar;
    int barHeight_ = 0;
    int speedIndex_ = 2;
    int viewpointCount_ = 0;
    bool record2D_ = false;
    // The tests expect Record2D to give one start callback, one frame callback per notification
    // and the stop only after the next rendering; a start and a stop with no rendering between
    // them give no callback.
    bool recordingInProgress_ = false;
    bool framePending_ = false;
    bool stopPending_ = false;
    bool fixedSize_ = false;
    bool deferGeometry_ = false;
    // -1 is wx's default coordinate, so all four values start out unset.
    std::array<int, 4> pendingGeometry_{-1, -1, -1, -1};
    bool redrawFlag_ = true;
    bool rendering_ = false;
    // Goes with runDeleteHook; the tests expect DeleteFcn to run once, even when a figure closes
    // itself from its own callback.
    bool deleteHookRan_ = false;
    double lastTick_ = -1;
    NavigationPanel panel_;
    // OpenGL never gives the name 0 to a texture, so zero here means no panel texture exists.
    unsigned panelTexture_ = 0;
};

}  // namespace tarnview
