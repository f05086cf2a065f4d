// Location.hpp - where a value being converted sits ("Argument #3, element 2, field 'pos'"), for messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumora {

// A chain of small records on the C++ stack: building one costs nothing; the text is made only when an
// error names the position.
class Location {
public:
    // "<what> #<number><suffix>", e.g. "Argument #2" or "Result #1 of host function 'lumfunc'".
    Location(std::string_view what, std::size_t number, std::string_view suffix = {}) noexcept
        : kind_(Kind::Root), text_(what), suffix_(suffix), number_(number) {}

    Location element(std::size_t oneBasedIndex) const noexcept { return Location(this, Kind::Element, {}, oneBasedIndex); }
    Location field(std::string_view name) const noexcept { return Location(this, Kind::Field, name, 0); }

    std::string describe() const;

private:
    enum class Kind { Root, Element, Field };
    Location(const Location* parent, Kind kind, std::string_view text, std::size_t number) noexcept
        : parent_(parent), kind_(kind), text_(text), number_(number) {}

    const Location* parent_ = nullptr;
    Kind kind_;
    std::string_view text_;
    std::string_view suffix_;
    std::size_t number_ = 0;
};

}  // namespace lumora
