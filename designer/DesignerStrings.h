// The designer's texts by their string number; empty for a number it does not have.
#pragma once

#include <string>
#include <string_view>

namespace designer {

std::string_view LoadDesignerString(int id);
// The text with its first "%s" replaced by the name.
std::string DesignerStringWith(int id, std::string_view name);

// Numbers of the designer window's own texts.
inline constexpr int kStrRecentFiles = 151, kStrResourceView = 158, kStrFileItemSuffix = 159,
                     kStrExtraMenu = 169, kStrDesignerTitle = 315, kStrNoName = 258,
                     kStrNewFileName = 320, kStrResourceFilter = 324, kStrResourcePattern = 325,
                     kStrSymbolFilter = 326, kStrSymbolPattern = 327, kStrOpenResource = 330,
                     kStrSaveResource = 331, kStrOpenSymbols = 332, kStrSaveSymbols = 333, kStrSymbolExtension = 354,
                     kStrResourceExtension = 355, kStrCannotSave = 209, kStrAskSaveResource = 20212,
                     kStrAskSaveSymbols = 20214, kStrFileGone = 20215,
                     kStrUnreadParts = 20216;

// Texts of the events, code, menu editor and test run.
inline constexpr int kStrAskRemoveHandler = 161, kStrNoCommand = 11500, kStrAskReplaceOnHost = 2003,
                     kStrMenuNeedsIdName = 388, kStrMenuBadIdName = 292, kStrMenuBadLevel = 389,
                     kStrMenuNoKey = 390, kStrMenuTitle = 391, kStrMenuContext = 392, kStrMenuBar = 393,
                     kStrMenuOtherImages = 394, kStrMenuReplaceImages = 395,
                     kStrCannotGenerate = 20218, kStrCannotSaveCode = 20219,
                     kStrCannotRun = 20220, kStrBadHandlerName = 20221,
                     kStrSaveKeepingBackup = 20222, kStrSaveLosingParts = 20223,
                     kStrKindNotInScript = 20224, kStrSymbolsUnread = 222, kStrSymbolsDuplicate = 227,
                     kStrNoHelpDocument = 20225, kStrSentToHost = 20226,
                     kStrNoSuchImage = 20227, kStrNotHostFileName = 20228,
                     kStrKindsNotPasted = 20229;

} // namespace designer
