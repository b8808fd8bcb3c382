// The questions the user answers before the host may run a program or exchange the settings
// file. Each shows exactly what would happen; they are questions a host raised (HostQuestion.h):
// Refuse is the default answer, and keys typed ahead never answer them.
#pragma once

#include <filesystem>

#include "terminal/ExecRules.h"

class QWidget;

namespace terminal::ui {

bool AskHostRun(QWidget *parent, const ExecRequest &request);
bool AskSettingsExchange(QWidget *parent, bool import, const std::filesystem::path &file, bool overwrite);

} // namespace terminal::ui
