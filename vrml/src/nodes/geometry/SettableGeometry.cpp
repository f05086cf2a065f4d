/*
 * Lets geometry nodes replace a plain field x through a matching set_x eventIn, then marks the
 * node modified so the change is picked up.
 */
#include "SettableGeometry.h"

#include <string_view>

namespace vrml::detail {

void SettableGeometry::pureEventIn(int index, double /*timeStamp*/, const VrmlField& value)
{
    const auto& entries = nodeType().entries();
    std::string_view name = entries[static_cast<std::size_t>(index)].name;
    if (!name.starts_with("set_")) return;
    // substr(4) drops the "set_" prefix: set_height looks up height.
    const int field = nodeType().fieldIndex(name.substr(4));
    if (field < 0) return;
    const auto& target = entries[static_cast<std::size_t>(field)];
    // Only a plain Field of the same type is replaced; any other case is dropped without notice.
    if (target.access != VrmlNodeType::Access::Field || target.type != value.fieldType()) return;
    storeValue(field, value);
    setModified();
}

}  // namespace vrml::detail
