// The 15 world properties: their names, how each reads as a host value and what each accepts.
#pragma once

#include "qlx.h"

#include <span>
#include <string_view>

namespace tarnview {

class World;

struct WorldProperty {
    std::string_view name;
    qaArray* (*read)(World& world);
    // nullptr for a read-only property. Raises "VR:badpropval" for a value of the wrong kind and
    // leaves the World unchanged then.
    void (*write)(World& world, const qaArray* value);
};

std::span<const WorldProperty> worldProperties() noexcept;

// The property whose name equals name without regard to case (whole names only); nullptr for none.
const WorldProperty* findWorldProperty(std::string_view name) noexcept;

}  // namespace tarnview
