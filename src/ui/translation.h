#pragma once

namespace orvane {

// Qt's own Chinese texts (the buttons of message boxes, the text boxes' context menus), from
// Qt's translations folder or, where windeployqt put them, the program's "translations"
// folder. Without them those texts stay English. Calling it again does nothing.
void installtranslation();

}  // namespace orvane
