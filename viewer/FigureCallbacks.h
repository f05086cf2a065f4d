// Running a figure's callback texts in the host, with the figure as callback figure.
#pragma once

#include <string>

namespace tarnview {

class FigureWindow;

// Runs the figure's callback text for the property (any case) through the host's "evalin" in the
// base workspace, with the trap flag set: an error in the text ends the callback alone. Nests; the
// callback figure is restored afterwards. Nothing happens for an empty text.
void runFigureCallback(FigureWindow& figure, const std::string& propertyName);

// Evaluates text through the host's "eval" with the trap flag set (the help request).
void evaluateInHost(const std::string& text);

}  // namespace tarnview
