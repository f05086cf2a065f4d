// The figure property table: 46 rows with flags, getters and setters, and the Get/Set/Enum algorithms.
#pragma once

#include "qlx.h"

#include <cstddef>
#include <string_view>

namespace tarnview {

class FigureWindow;

namespace figureflags {
inline constexpr unsigned hidden = 0x01;
inline constexpr unsigned notReadable = 0x02;
inline constexpr unsigned readOnly = 0x04;
inline constexpr unsigned text = 0x10;
inline constexpr unsigned scalar = 0x20;
inline constexpr unsigned onOff = 0x40;
}  // namespace figureflags

struct FigureProperty {
    std::string_view name;
    unsigned flags;
    qaArray* (*get)(FigureWindow& figure);
    // name is the property name as the caller gave it (for messages).
    void (*set)(FigureWindow& figure, const qaArray* value, const char* name);
};

inline constexpr std::size_t figurePropertyCount = 46;

// The row named (without regard to case); raises "VR:badprop" "No such property '%s'." otherwise.
const FigureProperty& findFigureProperty(const char* name);

// The switch index of a name in the switch table ("Statusbar" for StatusBar), -1 when none.
int figureSwitchIndex(std::string_view name);

qaArray* getFigureProperty(FigureWindow& figure, const char* name);
void setFigureProperty(FigureWindow& figure, const char* name, const qaArray* value);
// "get", "set" or "all" (any case): the listed names in table order as a 1 x n cell.
qaArray* enumFigureProperties(const char* option);

}  // namespace tarnview
