#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QGroupBox;
class QWidget;

namespace orvane {

// The about text: eleven lines, each ended by CR LF.
QString abouttext();

// The frame of the about tab with its labels, the text still empty.
QGroupBox* makeaboutpage(QWidget* parent);

// Puts the about text into the frame's Label1.
void fillabout(QGroupBox* page);

// Who opens a clicked address; the desktop's handler unless a test puts its own.
void setlinkopener(std::function<void(const QUrl&)> opener);

}  // namespace orvane
