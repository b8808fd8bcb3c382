// The texts and templates of the settings dialogs: the preferences sheet and its pages, the
// option-toggle pages of the advanced features sheet, the display dialog, the connection
// preferences dialog, the look dialog and the registry export and import dialog.
#pragma once

namespace app::ui {

namespace ids {
inline constexpr unsigned kPreferencesCaption = 436, kAdvFeaturesCaption = 431, kPreferencesTitle = 55,
                          kUdpWithEncryption = 530, kUdpWithRemoteGui = 578, kFolderMissing = 5008,
                          kFolderCreate = 5012, kDisplayTitle = 51, kConnectionTitle = 56, kBadPrinter = 2,
                          kBadPrinterClass = 25, kBadPageLength = 26, kBadLineLength = 27,
                          kRegImportTitle = 52, kRegExportTitle = 53, kRegOverwrite = 660, kRegImportCaption = 661,
                          kRegExportCaption = 662, kRegForeign = 663, kRegImported = 664, kRegExported = 665,
                          kRegPartsAll = 666, kRegPartsSettings = 667, kRegPartsMenu = 668, kRegFilter = 904,
                          kOptionPageCaption = 1500, kOptionPageDescription = 1600, kAppLookCaption = 47;
}

// The templates of the settings dialogs.
namespace tpl {
inline constexpr unsigned kGeneralPage = 217, kFoldersPage = 219, kAdvancedValues = 30738, kTogglePage = 30731,
                          kDisplay = 101, kConnectionPrefs = 102, kRegistryFile = 255, kAppLook = 9600;
}

// Adds the texts and templates; safe to call more than once.
void RegisterSettingsStrings();

} // namespace app::ui
