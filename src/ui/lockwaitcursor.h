#pragma once

namespace orvane {

// Shows the wait cursor while a save waits for another copy's lock on a file, so that the
// windows, which cannot answer during that wait, say that they wait.
void installlockwaitcursor();

// What the core tells: a wait for a lock began (true) or ended (false).
void lockwaitcursor(bool waiting);

}  // namespace orvane
