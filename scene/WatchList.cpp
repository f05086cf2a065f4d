// Watch list membership.
#include "scene/WatchList.h"

#include "scene/RemoteViewers.h"

#include <algorithm>
#include <string>

namespace tarnview {

namespace {

// The lambda holds the two string views by value. It must not outlive the strings they point into,
// so it is used only within the call that made it.
auto sameFieldAs(std::string_view nodeName, std::string_view fieldName) {
    return [=](const WatchedField& watch) { return watch.first == nodeName && watch.second == fieldName; };
}

}  // namespace

bool isWatched(const std::vector<WatchedField>& watches, std::string_view nodeName, std::string_view fieldName) {
    return std::ranges::any_of(watches, sameFieldAs(nodeName, fieldName));
}

// At most one matching pair can exist, because a pair is added only when find_if found none.
// Switching on a listed pair or off an unlisted one leaves the list unchanged.
void setWatched(std::vector<WatchedField>& watches, std::string_view nodeName, std::string_view fieldName, bool on) {
    const auto found = std::ranges::find_if(watches, sameFieldAs(nodeName, fieldName));
    if (on && found == watches.end()) watches.emplace_back(std::string(nodeName), std::string(fieldName));
    if (!on && found != watches.end()) watches.erase(found);
}

void changeWatch(std::vector<WatchedField>& watches, World& world, const std::string& nodeName,
                 const std::string& fieldName, bool on, RemoteViewers* remote) {
    setWatched(watches, nodeName, fieldName, on);
    // The viewers are notified even when setWatched changed nothing.
    if (remote != nullptr) remote->notifyWatchChanged(world, nodeName, fieldName, on);
}

}  // namespace tarnview
