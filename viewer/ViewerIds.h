// Command ids of the viewer frame's menus, toolbar, combo boxes and accelerators.
#pragma once

namespace tarnview::ids {

inline constexpr int close = 5006;
// The item for switch k has id switchFirst + k; bindCommands subtracts switchFirst from ids
// switchFirst to switchFirst + 8 to get the index back.
inline constexpr int switchFirst = 10000;       // + switch index
inline constexpr int fullscreenMenu = 10009;
inline constexpr int newWindow = 11001, openInEditor = 11003, reload = 11004, saveAs = 11005;
inline constexpr int panelSubmenu = 12000, zoomIn = 12001, zoomOut = 12002, zoomNormal = 12003;
// Id panelFirst + m selects PanelMode m, from 12100 for Off to 12104 for Bar.
inline constexpr int panelFirst = 12100;        // + panel mode, through 12104
inline constexpr int previousViewpoint = 13000, nextViewpoint = 13001, returnToViewpoint = 13002,
                     defaultViewpoint = 13003, createViewpoint = 13004, removeViewpoint = 13005;
// A viewpoint entry's index is its id minus viewpointFirst, which leaves room for 993 entries.
inline constexpr int viewpointFirst = 13006, viewpointLast = 13998;
inline constexpr int methodSubmenu = 14000, speedSubmenu = 14001, straightenUp = 14002, undoMove = 14003,
                     cameraBound = 14004;
// The navigation mode is id - methodFirst + 1, so walk, examine and fly are modes 1, 2 and 3.
inline constexpr int methodFirst = 14100;       // walk; examine 14101, fly 14102
inline constexpr int speedFirst = 14200;        // through 14204
// Entry textureFirst + i for i >= 1 means a size of 32 << (i - 1); entry 0 means auto.
inline constexpr int textureSubmenu = 15000, textureFirst = 15100;   // auto, then 32 .. 2048
inline constexpr int simulationStart = 16000, simulationStop = 16001, blockParameters = 16002;
inline constexpr int startRecording = 17000, stopRecording = 17001, toggleRecording = 17002,
                     recordingParameters = 17003, captureFrame = 17004;
inline constexpr int browseHelp = 18000;
inline constexpr int viewpointCombo = 25000, navigationCombo = 25001;

}  // namespace tarnview::ids
