// The printer test of the connection preferences: the printer's settings and description,
// the test dialog, and the program's renderer printing the test file.
#pragma once

#include <string>

class QWidget;

namespace app::ui {

class COrvexwsApp;

void RunPrinterTestDialog(COrvexwsApp &app, const std::string &printer, QWidget *parent);

} // namespace app::ui
