// Figure: one viewer window on a World, as the registries, the world commands and the background pass see it.
#pragma once

namespace tarnview {

class World;

// Figures are owned by their windows; the figure registry only refers to them. The window kind
// behind a figure (a frame with a 3-D canvas, or a stand-in in tests) is the viewer's business.
class Figure {
public:
    virtual ~Figure() = default;

    // The World shown (not owned).
    virtual World& world() const = 0;
    // The World changed: draw it again when window events are next pumped.
    virtual void requestRepaint() = 0;
    // The background pass's periodic tick (the figure throttles what it does with it).
    virtual void tick() = 0;
    // Closes the figure: its delete callback runs and it leaves the figure registry before this
    // returns; the window's memory may go later, once the event that caused the close is over.
    virtual void destroyFigure() = 0;
};

}  // namespace tarnview
