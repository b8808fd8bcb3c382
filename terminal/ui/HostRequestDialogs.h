// The questions the user answers before the host may run a program or exchange the settings
// file. Each shows exactly what would happen, and Refuse (No) is the default answer.
#pragma once

#include <filesystem>

#include "terminal/ExecRules.h"

class QWidget;

namespace terminal::ui {

bool AskHostRun(QWidget *parent, const ExecRequest &request);
bool AskSettingsExchange(QWidget *parent, bool import, const std::filesystem::path &file, bool overwrite);

} // namespace terminal::ui
