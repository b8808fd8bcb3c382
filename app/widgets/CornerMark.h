// The red mark in a window's top right corner that says a device works for the host program
// (the camera, the microphone) for as long as it does.
#pragma once

class QLabel;
class QString;
class QWidget;

namespace app::ui {

// The mark, shown and raised; the caller deletes it when the device stops.
QLabel *ShowCornerMark(QWidget &window, const QString &text);

} // namespace app::ui
