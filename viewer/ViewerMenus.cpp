// The figure frame's menu bar, toolbar, status bar, accelerators and command table.
#include "viewer/ViewerWX.h"

#include "state/World.h"
#include "viewer/FigureCallbacks.h"
#include "viewer/ToolBitmaps.h"
#include "viewer/ViewerGLCanvas.h"
#include "viewer/ViewerIds.h"
#include "viewer/ViewpointLabels.h"
#include "vrml/VrmlNodeViewpoint.h"
#include "vrml/VrmlScene.h"

#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

namespace tarnview {

namespace {

// Radio items in PanelMode order with id panelFirst + mode, which the ranged binding in
// bindCommands casts back to a PanelMode.
wxMenu* panelMenu() {
    auto* menu = new wxMenu;
    menu->AppendRadioItem(ids::panelFirst + 0, "&Off");
    menu->AppendRadioItem(ids::panelFirst + 1, "Opa&que");
    menu->AppendRadioItem(ids::panelFirst + 2, "&Translucent");
    menu->AppendRadioItem(ids::panelFirst + 3, "&Halfbar");
    menu->AppendRadioItem(ids::panelFirst + 4, "&Bar");
    return menu;
}

}  // namespace

// Compact frames get no File menu, no toolbar, status bar, panel or fullscreen items, and only
// Normal frames get the Recording and Help menus.
void ViewerWX::buildMenus() {
    const bool compact = kind_ == ViewerKind::Compact;
    menuBar_ = new wxMenuBar;
    if (!compact) {
        auto* file = new wxMenu;
        file->Append(ids::newWindow, "New &Window");
        file->AppendSeparator();
        file->Append(ids::openInEditor, "Open in &Editor");
        file->AppendSeparator();
        file->Append(ids::reload, "&Reload");
        file->Append(ids::saveAs, "Save &As...");
        file->AppendSeparator();
        file->Append(ids::close, "&Close");
        menuBar_->Append(file, "&File");
    }
    auto* view = new wxMenu;
    if (!compact) {
        view->AppendCheckItem(ids::switchFirst + kToolbar, "&Toolbar");
        view->AppendCheckItem(ids::switchFirst + kStatusbar, "&Status Bar");
    }
    view->AppendCheckItem(ids::switchFirst + kNavZones, "Navigation &Zones\tF7");
    view->AppendSeparator();
    if (!compact) {
        view->Append(ids::panelSubmenu, "Navigation &Panel", panelMenu());
        view->AppendSeparator();
    }
    view->Append(ids::zoomIn, "Zoom &In\t+");
    view->Append(ids::zoomOut, "Zoom &Out\t-");
    view->Append(ids::zoomNormal, "&Normal (100%)");
    if (!compact) {
        view->AppendSeparator();
        view->AppendCheckItem(ids::fullscreenMenu, "&Fullscreen Mode\tCtrl+F");
    }
    menuBar_->Append(view, "&View");

    viewpointsMenu_ = new wxMenu;
    viewpointsMenu_->Append(ids::previousViewpoint, "&Previous Viewpoint\tPgUp");
    viewpointsMenu_->Append(ids::nextViewpoint, "&Next Viewpoint\tPgDn");
    viewpointsMenu_->Append(ids::returnToViewpoint, "&Return to Viewpoint\tHome");
    viewpointsMenu_->Append(ids::defaultViewpoint, "Go to &Default Viewpoint\tEsc");
    viewpointsMenu_->AppendSeparator();
    viewpointsMenu_->Append(ids::createViewpoint, "&Create Viewpoint...");
    viewpointsMenu_->Append(ids::removeViewpoint, "Re&move Current Viewpoint");
    viewpointsMenu_->AppendSeparator();
    menuBar_->Append(viewpointsMenu_, "View&points");

    auto* navigation = new wxMenu;
    auto* method = new wxMenu;
    method->AppendRadioItem(ids::methodFirst + 0, "&Walk\tShift+W");
    method->AppendRadioItem(ids::methodFirst + 1, "&Examine\tShift+E");
    method->AppendRadioItem(ids::methodFirst + 2, "&Fly\tShift+F");
    navigation->Append(ids::methodSubmenu, "&Method", method);
    auto* speed = new wxMenu;
    speed->AppendRadioItem(ids::speedFirst + 0, "Very S&low");
    speed->AppendRadioItem(ids::speedFirst + 1, "&Slow");
    speed->AppendRadioItem(ids::speedFirst + 2, "&Normal");
    speed->AppendRadioItem(ids::speedFirst + 3, "&Fast");
    speed->AppendRadioItem(ids::speedFirst + 4, "Very F&ast");
    navigation->Append(ids::speedSubmenu, "&Speed", speed);
    navigation->AppendSeparator();
    navigation->Append(ids::straightenUp, "Straighten &Up\tF9");
    navigation->Append(ids::undoMove, "Undo &Move\tBackspace");
    navigation->AppendSeparator();
    navigation->AppendCheckItem(ids::cameraBound, "Camera &Bound to Viewpoint\tF10");
    menuBar_->Append(navigation, "&Navigation");

    auto* rendering = new wxMenu;
    rendering->AppendCheckItem(ids::switchFirst + kAntialiasing, "&Antialiasing\tF8");
    rendering->AppendCheckItem(ids::switchFirst + kHeadlight, "&Headlight\tF6");
    rendering->AppendCheckItem(ids::switchFirst + kLighting, "&Lighting");
    rendering->AppendCheckItem(ids::switchFirst + kTextures, "&Textures");
    auto* textures = new wxMenu;
    const char* sizes[] = {"&Auto", "&32", "&64", "12&8", "&256", "&512", "&1024", "2&048"};
    // Eight radio items with ids textureFirst to textureFirst + 7, which the texture binding
    // converts to a pixel size.
    for (int i = 0; i < 8; ++i) textures->AppendRadioItem(ids::textureFirst + i, sizes[i]);
    rendering->Append(ids::textureSubmenu, "&Maximum texture size", textures);
    rendering->AppendCheckItem(ids::switchFirst + kTransparency, "T&ransparency");
    rendering->AppendCheckItem(ids::switchFirst + kWireframe, "&Wireframe\tF5");
    menuBar_->Append(rendering, "&Rendering");

    // Kept as a member because setSimulationStatus later relabels and enables its items.
    simulationMenu_ = new wxMenu;
    simulationMenu_->Append(ids::simulationStart, "&Start\tCtrl+T");
    simulationMenu_->Append(ids::simulationStop, "Sto&p");
    simulationMenu_->AppendSeparator();
    simulationMenu_->Append(ids::blockParameters, "&Block Parameters...");
    menuBar_->Append(simulationMenu_, "&Simulation");

    if (kind_ == ViewerKind::Normal) {
        auto* recording = new wxMenu;
        recording->Append(ids::startRecording, "&Start Recording\tCtrl+R");
        recording->Append(ids::stopRecording, "Sto&p Recording\tCtrl+R");
        recording->AppendSeparator();
        recording->Append(ids::captureFrame, "&Capture Frame\tCtrl+I");
        recording->AppendSeparator();
        recording->Append(ids::recordingParameters, "Capture and Recording P&arameters...");
        // Start Recording is enabled only when the scene records VRML or record2D_ is set; Stop
        // Recording starts disabled.
        recording->Enable(ids::startRecording, world_.scene().getRecord3D() || record2D_);
        recording->Enable(ids::stopRecording, false);
        menuBar_->Append(recording, "Re&cording");
        auto* help = new wxMenu;
        help->Append(ids::browseHelp, "&Browse Help");
        menuBar_->Append(help, "&Help");
    }
    SetMenuBar(menuBar_);
}

void ViewerWX::buildToolbar() {
    toolbar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT);
    toolbar_->SetToolBitmapSize(wxSize(16, 16));
    toolbar_->SetMargins(2, 2);
    // Read-only and empty at first; its selection index is passed as the viewpoint number when it
    // changes.
    viewpointCombo_ = new wxComboBox(toolbar_, ids::viewpointCombo, wxEmptyString, wxDefaultPosition,
                                     wxSize(-1, 20), 0, nullptr, wxCB_READONLY);
    toolbar_->AddControl(viewpointCombo_);
    toolbar_->AddTool(ids::returnToViewpoint, "Return", toolBitmap(ToolIcon::Return), "Return to viewpoint");
    toolbar_->AddTool(ids::createViewpoint, "Create Viewpoint", toolBitmap(ToolIcon::CreateViewpoint), "Create viewpoint");
    toolbar_->AddSeparator();
    toolbar_->AddTool(ids::straightenUp, "Straighten Up", toolBitmap(ToolIcon::StraightenUp), "Straighten up");
    const wxString modes[] = {"Walk", "Examine", "Fly"};
    // Entries run Walk, Examine, Fly, so the selection plus one is the navigation mode; the box
    // first shows Fly.
    navigationCombo_ = new wxComboBox(toolbar_, ids::navigationCombo, "Fly", wxDefaultPosition, wxDefaultSize, 3,
                                      modes, wxCB_READONLY);
    navigationCombo_->SetToolTip("Navigation mode");
    toolbar_->AddControl(navigationCombo_);
    toolbar_->AddTool(ids::undoMove, "Undo Move", toolBitmap(ToolIcon::UndoMove), "Undo move");
    toolbar_->AddSeparator();
    toolbar_->AddTool(ids::zoomIn, "Zoom In", toolBitmap(ToolIcon::ZoomIn), "Zoom In");
    toolbar_->AddTool(ids::zoomOut, "Zoom Out", toolBitmap(ToolIcon::ZoomOut), "Zoom Out");
    toolbar_->AddSeparator();
    toolbar_->AddCheckTool(ids::toggleRecording, "Recording", toolBitmap(ToolIcon::Record), wxNullBitmap,
                           "Start/stop recording");
    toolbar_->AddSeparator();
    toolbar_->AddTool(ids::blockParameters, "Block Parameters", toolBitmap(ToolIcon::BlockParameters), "Block parameters");
    toolbar_->AddSeparator();
    toolbar_->AddTool(ids::captureFrame, "Capture Frame", toolBitmap(ToolIcon::Capture), "Capture a frame screenshot");
    toolbar_->AddSeparator();
    toolbar_->Realize();
    // The recording tool is enabled under the same condition as the Start Recording menu item.
    toolbar_->EnableTool(ids::toggleRecording, world_.scene().getRecord3D() || record2D_);
    // The minimum height is set one pixel below the realised height; setSimulationTools repeats
    // this after each rebuild.
    toolbar_->SetMinSize(wxSize(1, toolbar_->GetSize().GetHeight() - 1));
}

void ViewerWX::buildStatusBar() {
    statusBar_ = new wxStatusBar(this, wxID_ANY, 0);
    // Four fields: viewpoint (0), time (1), navigation mode (2) and camera (3). The negative
    // widths are proportional, so the camera field gets three shares and the viewpoint field two.
    const int widths[] = {-2, -1, -1, -3};
    statusBar_->SetFieldsCount(4, widths);
}

void ViewerWX::installAccelerators() {
    // The table is a copy of accelerators_, so every change to that vector must be followed by
    // another call here, as setSimulationStatus does.
    wxAcceleratorTable table(static_cast<int>(accelerators_.size()), accelerators_.data());
    SetAcceleratorTable(table);
}

void ViewerWX::checkMenu(int id, bool on) {
    // Does nothing when the frame has no menu bar, when the id is not found or when its item
    // cannot be checked.
    if (menuBar_ == nullptr) return;
    if (wxMenuItem* item = menuBar_->FindItem(id); item != nullptr && item->IsCheckable()) item->Check(on);
}

void ViewerWX::bindCommands() {
    // Binds a menu id to a no-argument action; the action is copied into the handler.
    const auto on = [this](int id, auto action) { Bind(wxEVT_MENU, [this, action](wxCommandEvent&) { action(); }, id); };
    on(ids::close, [this] { Close(false); });
    on(ids::newWindow, [this] { runCallback("CreateFigureFcn"); });
    on(ids::openInEditor, [this] { runCallback("StartEditorFcn"); });
    on(ids::reload, [this] { reloadWorld(); });
    on(ids::saveAs, [this] { saveWorldAs(); });
    on(ids::previousViewpoint, [this] { gotoPrevViewpoint(); });
    on(ids::nextViewpoint, [this] { gotoNextViewpoint(); });
    on(ids::returnToViewpoint, [this] { resetUserNavigation(); });
    on(ids::defaultViewpoint, [this] { Viewer::gotoViewpoint(0); });
    on(ids::removeViewpoint, [this] { removeCurrentViewpoint(); });
    on(ids::zoomIn, [this] { zoomIn(); });
    on(ids::zoomOut, [this] { zoomOut(); });
    on(ids::zoomNormal, [this] { setZoom(1.0); });
    on(ids::fullscreenMenu, [this] { toggleSwitch(kFullscreen); });
    on(ids::straightenUp, [this] { handleKey(48); });
    on(ids::undoMove, [this] { undoMove(); });
    on(ids::simulationStart, [this] { simulationCommand(); });
    on(ids::simulationStop, [this] { runCallback("SimStopFcn"); });
    on(ids::blockParameters, [this] { runCallback("BlockParametersFcn"); });
    on(ids::startRecording, [this] { world_.scene().startRecording(); });
    on(ids::stopRecording, [this] { world_.scene().stopRecording(); });
    on(ids::toggleRecording, [this] { toggleWorldRecording(); });
    on(ids::recordingParameters, [this] { editRecordSettings(); });
    on(ids::captureFrame, [this] { runCallback("CaptureFcn"); });
    on(ids::browseHelp, [this] {
        // Help is run through the host only for frames that are not Deployed.
        if (kind_ != ViewerKind::Deployed) evaluateInHost("lumorahelp('lumora_viewer');");
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { setCameraBound(e.IsChecked()); }, ids::cameraBound);
    // Every id in the viewpoint range maps to the viewpoint whose index is its offset from
    // viewpointFirst.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { Viewer::gotoViewpoint(e.GetId() - ids::viewpointFirst); },
         ids::viewpointFirst, ids::viewpointLast);
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { setPanelMode(static_cast<PanelMode>(e.GetId() - ids::panelFirst)); },
         ids::panelFirst, ids::panelFirst + 4);
    // The +1 matches Walk = 1, Examine = 2 and Fly = 3, the modes that Shift+W, Shift+E and
    // Shift+F set on the canvas.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { setNavigationMode(e.GetId() - ids::methodFirst + 1); },
         ids::methodFirst, ids::methodFirst + 2);
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { setNavigationSpeed(e.GetId() - ids::speedFirst); },
         ids::speedFirst, ids::speedFirst + 4);
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { setSwitch(e.GetId() - ids::switchFirst, e.IsChecked()); },
         ids::switchFirst, ids::switchFirst + 8);
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        const int id = e.GetId();
        // Auto passes 0; otherwise the size doubles per entry: textureFirst + 3 gives 32 << 2 =
        // 128, and textureFirst + 7 gives 32 << 6 = 2048.
        setMaxTextureSize(id == ids::textureFirst ? 0 : 32 << (id - ids::textureFirst - 1));
    }, ids::textureFirst, ids::textureFirst + 7);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        Viewer::gotoViewpoint(e.GetSelection());
        // The combo takes the focus when used, so it is handed back to the canvas.
        canvas_->SetFocus();
    }, ids::viewpointCombo);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        setNavigationMode(e.GetSelection() + 1);
        canvas_->SetFocus();
    }, ids::navigationCombo);
    // The char hook sees key presses before the focused child, so canvas keys still work while a
    // combo box has the focus; releases are bound normally.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) { onKey(e, true); });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) { onKey(e, false); });
    // Activating or focusing the frame makes this figure current, which onMouse checks before
    // routing motion.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
        if (e.GetActive()) setCurrent();
        e.Skip();
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        setCurrent();
        e.Skip();
    });
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_CLOSE_WINDOW, &ViewerWX::onClose, this);
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        // On idle the canvas paints any region that is still invalid instead of waiting for a
        // later paint.
        canvas_->Update();
        e.Skip();
    });
}

// The canvas's key commands work whatever part of the frame has the focus.
void ViewerWX::onKey(wxKeyEvent& event, bool down) {
    // The canvas gets each key first; Ctrl shortcuts are then tried only on Normal frames, and
    // anything left is skipped on.
    if (down ? canvas_->handleKeyDown(event) : canvas_->handleKeyUp(event)) return;
    if (down && event.ControlDown() && kind_ == ViewerKind::Normal) {
        switch (event.GetKeyCode()) {
        case 'I': runCallback("CaptureFcn"); return;
        case 'R': toggleWorldRecording(); return;
        case 'T':
            // Ctrl+T starts a stopped simulation and stops a running or paused one, unlike the
            // Start menu item, which pauses and continues.
            if (simulation_ == SimulationStatus::Stopped) runCallback("SimStartFcn");
            else if (simulation_ != SimulationStatus::Disabled) runCallback("SimStopFcn");
            return;
        default: break;
        }
    }
    event.Skip();
}

void ViewerWX::simulationCommand() {
    // The Start item steps through the states: a stopped simulation starts, a paused one continues
    // and a running one pauses.
    switch (simulation_) {
    case SimulationStatus::Stopped: runCallback("SimStartFcn"); break;
    case SimulationStatus::Paused: runCallback("SimContinueFcn"); break;
    case SimulationStatus::Running: runCallback("SimPauseFcn"); break;
    case SimulationStatus::Disabled: break;
    }
}

void ViewerWX::toggleWorldRecording() {
    VrmlScene& scene = world_.scene();
    if (scene.isRecording()) scene.stopRecording();
    else scene.startRecording();
}

void ViewerWX::setSimulationStatus(SimulationStatus status) {
    // Nothing is rebuilt when the status does not change.
    if (status == simulation_) return;
    simulation_ = status;
    const bool enabled = status != SimulationStatus::Disabled;
    const bool active = status == SimulationStatus::Paused || status == SimulationStatus::Running;
    // The top-level menu is found by its label; compact frames still have it, and wxNOT_FOUND
    // skips the enabling.
    const int simulationMenuIndex = menuBar_->FindMenu("&Simulation");
    if (simulationMenuIndex != wxNOT_FOUND) menuBar_->EnableTop(static_cast<size_t>(simulationMenuIndex), enabled);
    simulationMenu_->Enable(ids::simulationStart, enabled);
    simulationMenu_->Enable(ids::simulationStop, active);
    if (active) {
        // Slot 0 holds the Ctrl+T entry: it points at Stop while a run is active and at Start
        // otherwise, and the shortcut text moves to that item's label.
        accelerators_[0] = wxAcceleratorEntry(wxACCEL_CTRL, 'T', ids::simulationStop);
        simulationMenu_->SetLabel(ids::simulationStop, "Stop\tCtrl+T");
        simulationMenu_->SetLabel(ids::simulationStart, status == SimulationStatus::Paused ? "Continue" : "Pause");
    } else {
        accelerators_[0] = wxAcceleratorEntry(wxACCEL_CTRL, 'T', ids::simulationStart);
        simulationMenu_->SetLabel(ids::simulationStart, "Start\tCtrl+T");
    }
    installAccelerators();
    // Compact frames have no toolbar, so only the menus and accelerators change for them.
    if (toolbar_ != nullptr) {
        toolbar_->EnableTool(ids::blockParameters, enabled);
        setSimulationTools();
    }
    if (kind_ == ViewerKind::Compact) {
        // While a simulation is active, a compact frame stays on top and its close button is
        // disabled.
        SetWindowStyleFlag(active ? GetWindowStyleFlag() | wxSTAY_ON_TOP : GetWindowStyleFlag() & ~wxSTAY_ON_TOP);
        EnableCloseButton(!active);
    }
    Layout();
}

void ViewerWX::setSimulationTools() {
    // Both simulation tools are deleted and appended again at the end of the toolbar, so the start
    // tool's picture and label match the current state.
    toolbar_->DeleteTool(ids::simulationStart);
    toolbar_->DeleteTool(ids::simulationStop);
    if (simulation_ == SimulationStatus::Paused)
        toolbar_->AddTool(ids::simulationStart, "Continue Simulation", toolBitmap(ToolIcon::Start), "Continue simulation");
    else if (simulation_ == SimulationStatus::Running)
        toolbar_->AddTool(ids::simulationStart, "Pause Simulation", toolBitmap(ToolIcon::Pause), "Pause simulation");
    else
        toolbar_->AddTool(ids::simulationStart, "Start Simulation", toolBitmap(ToolIcon::Start), "Start simulation");
    toolbar_->AddTool(ids::simulationStop, "Stop Simulation", toolBitmap(ToolIcon::Stop), "Stop simulation");
    toolbar_->EnableTool(ids::simulationStart, simulation_ != SimulationStatus::Disabled);
    toolbar_->EnableTool(ids::simulationStop,
                         simulation_ == SimulationStatus::Paused || simulation_ == SimulationStatus::Running);
    toolbar_->Realize();
    toolbar_->SetMinSize(wxSize(1, toolbar_->GetSize().GetHeight() - 1));
}

void ViewerWX::reloadWorld() {
    // The viewpoints are rebuilt after a failed reload as well.
    if (!world_.scene().reload())
        wxMessageBox("Error reloading the world.", "Reload error", wxICON_ERROR | wxOK, this);
    rebuildViewpoints();
}

void ViewerWX::saveWorldAs() {
    wxFileDialog dialog(this, "Save VRML World As...", wxGetCwd(), wxEmptyString,
                        "VRML Files (*.wrl)|*.wrl|All files (*.*)|*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // Cancelling the dialog saves nothing.
    if (dialog.ShowModal() != wxID_OK) return;
    if (!world_.scene().save(dialog.GetPath().utf8_string()))
        wxMessageBox("Error writing VRML file.", "Error writing file", wxICON_ERROR | wxOK, this);
}

void ViewerWX::removeCurrentViewpoint() {
    VrmlNodeViewpoint* bound = tarnview::boundViewpoint(world_.scene());
    // Removal needs a bound viewpoint; without one the user is told and nothing changes.
    if (bound == nullptr) {
        wxMessageBox("No viewpoint is currently selected.", "No viewpoint", wxICON_INFORMATION | wxOK, this);
        return;
    }
    if (wxMessageBox("Do you want to remove the current viewpoint?", "Confirm viewpoint removal",
                     wxICON_QUESTION | wxOK | wxCANCEL, this) != wxOK)
        return;
    // The figure leaves the viewpoint before its node is removed from the scene.
    leaveViewpoint();
    world_.scene().removeNode(bound->shared_from_this());
}

// --- status bar ---------------------------------------------------------------------------------

void ViewerWX::setStatusField(int field, const wxString& text) {
    if (statusBar_ != nullptr) statusBar_->SetStatusText(text, field);
}

void ViewerWX::statusViewpoint() {
    std::string label = boundViewpointLabel(world_.scene());
    if (label.empty()) label = "No viewpoint";
    // When the camera is not bound to the viewpoint, " [unbound]" is appended.
    if (!cameraBound()) label += " [unbound]";
    setStatusField(0, wxString::FromUTF8(label));
}

void ViewerWX::statusCamera() {
    const vrml::Camera c = getCameraAbsolute();
    // Two decimals per component, for example "Pos:[1.00 2.50 -3.00] Dir:[0.00 0.00 -1.00]".
    setStatusField(3, wxString::Format("Pos:[%.2f %.2f %.2f] Dir:[%.2f %.2f %.2f]", c.position[0], c.position[1],
                                       c.position[2], c.direction[0], c.direction[1], c.direction[2]));
}

void ViewerWX::updateStatus() {
    // Nothing is written when the frame has no status bar or frameSwitches_[1] is false.
    if (statusBar_ == nullptr || !frameSwitches_[1]) return;
    statusViewpoint();
    setStatusField(1, wxString::Format("T=%.2f", world_.scene().getTime()));
    static const char* const modes[] = {"Unknown", "Walk", "Examine", "Fly"};
    // The navigation mode is used as the index: 0 shows Unknown, and 1 to 3 show Walk, Examine and
    // Fly.
    setStatusField(2, modes[static_cast<int>(navigationMode())]);
    statusCamera();
}

}  // namespace tarnview
