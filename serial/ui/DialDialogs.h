// The templates and texts of the phone book, dial and dialing dialogs.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace serial::ui {

// Adds them once for the run.
void RegisterDialDialogs();

// Message numbers of the phone book and dial dialogs.
inline constexpr unsigned kMsgCancelDialing = 535, kMsgDeleteEntry = 541, kMsgAddChanged = 542, kMsgAddGiven = 545,
                          kMsgKeepChanges = 547, kMsgNumberLost = 548, kMsgNoNumber = 550, kMsgImport = 559,
                          kMsgBookNotLoaded = 560, kMsgOpenTitle = 561, kMsgOpenFilter = 567, kMsgAddNotInBook = 564,
                          kMsgRetryDial = 615, kMsgDeviceChanged = 623, kTextQcomYes = 1047, kTextQcomNo = 1048,
                          kColumnTitles = 20000, kBannerTitle = 54, kMsgImportTitle = 563;

// The text of a number with %1, %2, ... replaced by the arguments.
std::string DialText(unsigned id, std::initializer_list<std::string_view> args = {});

} // namespace serial::ui
