#pragma once

#include <QString>
#include <string>

class QWidget;

namespace orvane {

// Shows the core's messages as QMessageBox (title, icon, OK).
void installmessagebox();

// A message of the windows themselves, shown the same way as the core's.
void notice(const char* text, const char* title, bool informationicon = true);

// Asks a deletion question: Yes and No, Yes the default, no icon. Anything but No goes ahead.
// A `target` (bytes, as a listing gave them) follows the question after a blank line, so the
// administrator sees what is about to go; empty when nothing is selected.
bool confirm(QWidget* parent, const char* text, const char* title, const std::string& target);

}  // namespace orvane
