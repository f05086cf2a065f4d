// Reading a World's file again, as Reload does.
#pragma once

namespace tarnview {

class World;
class RemoteViewers;

// Raises "VR:errorreadingfile" "Error reading VRML file." when the file cannot be read (the World
// stays as it was); after a successful reload the remote viewers (when remote is not null) are told.
void reloadWorld(World& world, RemoteViewers* remote);

}  // namespace tarnview
