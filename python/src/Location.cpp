/*
 * Builds the text root-first by recursing into the parent, so each record appends after its
 * parent: "Argument #2", then ", element 3", then ", field 'pos'".
 */
#include "Location.hpp"

namespace lumora {

std::string Location::describe() const {
    std::string text = parent_ != nullptr ? parent_->describe() : std::string();
    switch (kind_) {
    case Kind::Root:
        text.append(text_).append(" #").append(std::to_string(number_)).append(suffix_);
        break;
    case Kind::Element:
        text.append(", element ").append(std::to_string(number_));
        break;
    case Kind::Field:
        text.append(", field '").append(text_).append("'");
        break;
    }
    return text;
}

}  // namespace lumora
