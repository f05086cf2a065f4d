// OutputHandlers: where the runtime's prints and error texts go.
#pragma once

namespace talmen {

int printOutput(const char* text);
// An error text that does not end with a line feed gets one, so the next output starts on its own line.
int errorOutput(const char* text);

}  // namespace talmen
