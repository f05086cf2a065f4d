// World: the scene of a loaded world and the module's flags beside it.
#include "state/World.h"

#include "vrml/VrmlScene.h"

namespace tarnview {

// The scene reads nothing yet: it keeps the file name as its document URL until it is opened.
World::World(const std::string& fileName) : scene_(std::make_unique<VrmlScene>(fileName, nullptr)) {}

World::~World() = default;

bool World::update() { return scene_->update(); }

}  // namespace tarnview
