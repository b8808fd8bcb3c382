// The designer's texts by number: the comments of generated source and the window's texts.
#include "designer/DesignerStrings.h"

namespace designer {

// Gives a view of a string literal, which stays valid for the whole run and needs no freeing. Each
// number may have one case only, or the switch does not compile, so a new text needs a number that
// is still free: 162 to 168 are bounded on both sides by 161 and 169, which have constants.
std::string_view LoadDesignerString(int id)
{
    switch (id) {
    // The texts 162 to 168 have no constants in the header and are asked for by their bare
    // numbers.
    case 162: return "Objects of the form and the variables of their values";
    case 163: return "Load the resource file, run the form and fetch its controls";
    case 164: return "Register the event handlers";
    case 165: return "Wait until the form is closed";
    case 166: return "Handle the event here";
    case 167: return "Event handlers";
    case 168: return "Exchange the values of the controls with their variables";
    case kStrRecentFiles: return "Recent Files";
    case kStrResourceView: return "Resources";
    // Begins with a space so that it can be put straight after a name.
    case kStrFileItemSuffix: return " (resource file)";
    case kStrExtraMenu: return "&Designer";
    case kStrCannotSave: return "The file %s cannot be saved.";
    case kStrNoName: return "Untitled";
    case kStrDesignerTitle: return "Form Designer";
    case kStrNewFileName: return "Forms";
    case kStrResourceFilter: return "Resource scripts";
    // Two patterns with a space between them, one for each case, so that a case-sensitive match
    // finds both spellings.
    case kStrResourcePattern: return "*.rc *.RC";
    case kStrSymbolFilter: return "Symbol files";
    case kStrSymbolPattern: return "*.h *.H";
    case kStrOpenResource: return "Open Resource File";
    case kStrSaveResource: return "Save Resource File";
    case kStrOpenSymbols: return "Open Symbol File";
    case kStrNoSuchImage: return "There is no picture file %s.";
    case kStrSentToHost: return "The host has the file %s now.";
    // The text spells out the whole rule for host file names, so it must change whenever that rule
    // does.
    case kStrNotHostFileName: return "%s cannot be a file name on the host: a name holds only letters, digits, \".\", \"_\" and \"-\" and begins with neither \".\" nor \"-\".";
    case kStrNoHelpDocument: return "The designer's help document %s is not there.";
    case kStrSaveSymbols: return "Save Symbol File";
    case kStrSymbolsUnread: return "The symbol file %s cannot be read.";
    case kStrSymbolsDuplicate: return "Some definitions of the symbol file name an id or a name that another one has; they are left out.";
    // The extension stands without its dot.
    case kStrSymbolExtension: return "h";
    case kStrResourceExtension: return "rc";
    case kStrAskSaveResource: return "The resource file %s has changed. Save it?";
    case kStrAskSaveSymbols: return "The symbols of %s have changed. Save them?";
    case kStrFileGone: return "The file %s is not there any more; it leaves the list of recent files.";
    // Ends in a colon so that a list of the parts can follow.
    case kStrUnreadParts: return "Parts of %s cannot be read, and the designer does not show them:";
    // The placeholder here takes the name of the backup, not that of the file being saved.
    case kStrSaveKeepingBackup: return "Save it all the same? The file as it is now is kept as %s.";
    case kStrSaveLosingParts: return "Save all the same?";
    case kStrKindNotInScript: return "A resource script cannot hold a control of the kind %s: none is placed.";
    case kStrKindsNotPasted: return "A resource script cannot hold controls of the kinds %s: they are not pasted.";
    case kStrAskRemoveHandler: return "Remove the handler %s?";
    case kStrNoCommand: return "There is no command to run on the host.";
    case kStrAskReplaceOnHost: return "The host has a file %s already. Replace it?";
    case kStrMenuNeedsIdName: return "An item with a text needs an id name unless it opens a submenu.";
    case kStrMenuBadIdName: return "An id name may hold only letters, digits, \"_\" and \".\".";
    case kStrMenuBadLevel: return "The first item must be on level 0, and each item at most one level deeper than the one before.";
    case kStrMenuNoKey: return "(none)";
    // The only text with two placeholders. DesignerStringWith fills just the first, so "File"
    // gives "File of %s" and the second is left for the caller.
    case kStrMenuTitle: return "%s of %s";
    case kStrMenuContext: return "Context menu";
    case kStrMenuBar: return "Menu bar";
    case kStrMenuOtherImages: return "%s uses another image list than the menu. Keep the menu's?";
    case kStrMenuReplaceImages: return "The menu uses another image list. Use this one for the whole menu?";
    case kStrCannotGenerate: return "No code can be made for %s:";
    case kStrCannotSaveCode: return "The file %s cannot be written:";
    case kStrBadHandlerName: return "%s cannot name a handler: a name begins with a letter or \"_\" and holds only letters, digits, \"_\" and \".\".";
    case kStrCannotRun: return "The form cannot run: the remote GUI did not make its window.";
    // An unknown number is no error: the view is empty, and DesignerStringWith then returns an
    // empty string.
    default: return {};
    }
}

// Returns a copy of its own. A text without a placeholder comes back unchanged, and the name is
// dropped.
std::string DesignerStringWith(int id, std::string_view name)
{
    std::string s(LoadDesignerString(id));
    // A plain replacement and not a printf format: percent signs in the name stay as they are, and
    // a "%s" inside the name is not filled in again. With "a.rc", text 209 becomes "The file a.rc
    // cannot be saved."
    if (auto at = s.find("%s"); at != std::string::npos)
        s.replace(at, 2, name);
    return s;
}

} // namespace designer
