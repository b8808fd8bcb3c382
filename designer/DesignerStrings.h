// The designer's texts by their string number; empty for a number it does not have.
#pragma once

#include <string_view>

namespace designer {

std::string_view LoadDesignerString(int id);

// Numbers of the designer window's own texts.
inline constexpr int kStrRecentFiles = 151, kStrResourceView = 158, kStrFileItemSuffix = 159,
                     kStrExtraMenu = 169, kStrDesignerTitle = 315, kStrNoName = 258,
                     kStrNewFileName = 320, kStrResourceFilter = 324, kStrResourcePattern = 325,
                     kStrSymbolFilter = 326, kStrSymbolPattern = 327, kStrOpenResource = 330,
                     kStrSaveResource = 331, kStrSaveSymbols = 333, kStrSymbolExtension = 354,
                     kStrResourceExtension = 355, kStrCannotSave = 209, kStrAskSaveResource = 20212,
                     kStrAskSaveSymbols = 20214, kStrFileGone = 20215,
                     kStrUnreadParts = 20216, kStrMenuEditorMissing = 20217;

} // namespace designer
