// The screen capture on the desktop: the save dialog of the capture file, the terminal
// screen as text, and the bitmap capture file.
#pragma once

#include "app/frame/CaptureFile.h"

#include <optional>
#include <string>

class QImage;
class QWidget;

namespace terminal {
class CWSWnd;
}

namespace app::ui {

// The save dialog over the request; overwriting is asked by the choice itself.
std::optional<CaptureDialogAnswer> AskCaptureNameDialog(QWidget *parent, const CaptureDialogRequest &request);

// The shown screen as UTF-8 text: each row without its trailing blanks, ending in a line feed.
std::string ScreenText(const terminal::CWSWnd &window);

// Writes the picture as a BMP file, created when missing; the error text when it cannot.
std::optional<std::string> WriteCaptureBitmap(const std::string &path, const QImage &picture);

} // namespace app::ui
