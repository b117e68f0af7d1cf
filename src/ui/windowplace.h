#pragma once

class QWidget;

namespace orvane {

// Moves a window so that it stands in the middle of its screen's free area.
void centre(QWidget* window);

}  // namespace orvane
