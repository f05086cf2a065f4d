/*
 * Passes the runtime's print text to descriptor 1 and its error text to descriptor 2 through
 * qclWrite; a null text writes nothing and returns 0.
 */
#include "OutputHandlers.hpp"

#include "qcl.h"

#include <cstring>

namespace talmen {

int printOutput(const char* text) {
    if (!text) return 0;
    return qclWrite(1, text, std::strlen(text));
}

int errorOutput(const char* text) {
    if (!text) return 0;
    std::size_t length = std::strlen(text);
    int written = qclWrite(2, text, length);
    if (length > 0 && text[length - 1] != '\n') written += qclWrite(2, "\n", 1);
    return written;
}

}  // namespace talmen
