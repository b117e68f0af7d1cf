#include "ui/mainwindow.h"

namespace orvane {

Main::Main() { setObjectName("Main"); }
bool Main::readnode() { return true; }
bool Main::readuser() { return true; }

}  // namespace orvane
