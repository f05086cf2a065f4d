// The 40 commands of tarnview, in their fixed order.
#pragma once

#include "state/Command.h"

#include <span>

namespace tarnview {

std::span<const Command> commandTable() noexcept;

}  // namespace tarnview
