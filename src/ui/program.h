#pragma once

namespace orvane {

// Opens the main window on AppPath's installation and runs until the program is done; the
// exit status. When the start-up cannot read a file, it says why and returns non-zero
// without showing the window.
int runprogram();

}  // namespace orvane
