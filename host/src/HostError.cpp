/*
 * Builds a host error that carries an identifier and its message text.
 */
#include "qlxhost.hpp"

namespace qlx {

HostError::HostError(std::string identifier, std::string message)
    : std::runtime_error(message), identifier_(std::move(identifier)), message_(std::move(message)) {}

}  // namespace qlx
