#pragma once

namespace orvane {

// While a save waits for a lock that another copy of the program holds, the windows cannot
// answer: the wait cursor says so. Installed once for the whole program.
void installlockwaitcursor();

// What the installed notifier does: the wait cursor on top while `waiting`, taken away after.
void lockwaitcursor(bool waiting);

}  // namespace orvane
