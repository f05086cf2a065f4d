// ModuleState: everything tarnview keeps between host calls, one instance per loaded module.
#pragma once

#include "state/BoundDeleter.h"
#include "state/DataTypeFlags.h"
#include "state/Registry.h"
#include "state/UpdateTimer.h"
#include "state/World.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarnview {

class Figure;
class VrHttpServer;
class VrpServer;

// Worlds are owned here; figures are owned by their windows and only listed here.
using WorldRegistry = Registry<World>;
using FigureRegistry = Registry<Figure, Figure*>;

// A watched field: node name, field name.
using WatchedField = std::pair<std::string, std::string>;

struct ModuleState {
    // The instance every handler shares. It is made fresh on the first call after the module was
    // loaded (the shared object itself stays mapped across an unload, see discardInstance).
    static ModuleState& instance();
    // Forgets the instance when the host unloads the module, so that a later load starts from the
    // loaded state again (identifiers from 1, default preferences).
    static void discardInstance() noexcept;

    static constexpr std::size_t maxDirectoryLength = 1023;

    WorldRegistry worlds;
    FigureRegistry figures;
    std::vector<WatchedField> watches;
    DataTypeFlags dataTypes;
    bool deployed = false;
    std::int32_t httpPort = 8123;
    std::int32_t vrPort = 8124;
    std::int32_t transportTimeoutSeconds = 10;
    std::int32_t fetchTimeoutSeconds = 30;  // longest load of an http world; 0 or less: no limit
    std::string mainPageDirectory;   // at most maxDirectoryLength characters
    std::string resourceDirectory;   // at most maxDirectoryLength characters; ends with a separator
    BoundPtr<VrHttpServer> httpServer;
    BoundPtr<VrpServer> vrpServer;
    bool verbose = false;            // debug messages of the scene library are printed when set
    std::uint32_t callbackFigure = 0;
    UpdateTimer updateTimer;
    // Error texts of the scene-link block's sizes and start methods: the host reads a stored error
    // status after the method has returned.
    std::array<char, 256> blockSizesError{};
    std::array<char, 256> blockStartError{};

    // Not items of the host-visible state, only bookkeeping of this module instance.
    bool windowingLibraryStarted = false;
    bool exitHookRegistered = false;
};

}  // namespace tarnview
