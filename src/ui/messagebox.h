#pragma once

namespace orvane {

// Shows the core's messages as QMessageBox (title, icon, OK).
void installmessagebox();

}  // namespace orvane
