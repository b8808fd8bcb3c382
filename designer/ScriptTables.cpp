// The tables of the resource script: icon names, events, accelerator key names and the flag
// keywords of the statements, kept as data in one place for the readers and the writer.
#include "designer/ScriptTables.h"

#include <strings.h>

namespace designer {

// The icon index of a push button or banner is a place in this list; the list is fixed because
// host programs store the indexes.
const std::array<std::string_view, kIconNameCount> kIconNames = {
    "ICN_ABOUT", "ICN_ABOUT_1", "ICN_ADD", "ICN_ADD_1", "ICN_ADDRECORD", "ICN_ADDRESSBOOK",
    "ICN_ADDRESSBOOK_1", "ICN_ADDUSER", "ICN_ADDUSER_1", "ICN_ADIM", "ICN_ADMINUSER",
    "ICN_ADMINUSER_1", "ICN_APP", "ICN_APPLICATIONS", "ICN_APPLY", "ICN_APPS", "ICN_BACK",
    "ICN_BALANCE", "ICN_BALANCE_1", "ICN_BALL_BLUE_1", "ICN_BALL_GREEN", "ICN_BALL_GREEN_1",
    "ICN_BALL_RED", "ICN_BALL_RED_1", "ICN_BALL_YELLOW", "ICN_BALL_YELLOW_1", "ICN_BASKET",
    "ICN_BASKEY_FULL", "ICN_BOOK_3", "ICN_BOOKMARK", "ICN_BOOKS", "ICN_BOX", "ICN_BOX_1",
    "ICN_BROADCAST", "ICN_BRUSH", "ICN_BT_EJECT", "ICN_BT_FF", "ICN_BT_PAUSE", "ICN_BT_PLAY",
    "ICN_BT_REC", "ICN_BT_REV", "ICN_BT_SKIP_BK", "ICN_BT_SKIP_SW", "ICN_BT_STOP", "ICN_BUILD",
    "ICN_BUILD_1", "ICN_BUSINESS_USER", "ICN_BUSINESS_USER_GROUP", "ICN_CALCULATOR",
    "ICN_CALCULATOR_1", "ICN_CALENDAR", "ICN_CALENDAR_1", "ICN_CANCEL", "ICN_CARD",
    "ICN_CARDMACHINE", "ICN_CASCATE", "ICN_CATALOG", "ICN_CD", "ICN_CHART", "ICN_CHART_1",
    "ICN_CHART_2", "ICN_CHART_3", "ICN_CHART_4", "ICN_CHART_5", "ICN_CHART_6", "ICN_CHAT",
    "ICN_CHAT_1", "ICN_CHECKDOCUMENT", "ICN_CLASSLIST", "ICN_CLEANUP", "ICN_CLIPBOARD",
    "ICN_CLOCK", "ICN_COLUMN_CHART", "ICN_COMMUNICATION", "ICN_COMMUNICATION_1", "ICN_COMPUTER",
    "ICN_COMPUTER_1", "ICN_COMPUTER_2", "ICN_COMPUTER_3", "ICN_COMPUTER_4", "ICN_CONFIG",
    "ICN_CONTACT_LIST", "ICN_COPY", "ICN_COPYTO", "ICN_CREDITCARD", "ICN_CREDITCARD_1", "ICN_CUT",
    "ICN_CUT_1", "ICN_DATA", "ICN_DATABASE", "ICN_DATABASE_1", "ICN_DATABASE_FILTER",
    "ICN_DATABASE_REHAB", "ICN_DATABASE_SAVE", "ICN_DATABASEADMIN", "ICN_DATABASES", "ICN_DEL",
    "ICN_DELETE", "ICN_DELETE_1", "ICN_DELETE_2", "ICN_DELETE_3", "ICN_DELETE_4",
    "ICN_DELETERECORD", "ICN_DELETEUSER", "ICN_DELETEUSER_1", "ICN_DELIVERY", "ICN_DIAGRAM",
    "ICN_DIAGRAM_1", "ICN_DIAGRAM_2", "ICN_DIAGRAM_3", "ICN_DIAGRAM_4", "ICN_DOCTOR",
    "ICN_DOCTOR_1", "ICN_DOCTOR_2", "ICN_DOCTOR_3", "ICN_DOCUMENT", "ICN_DOCUMENT_1",
    "ICN_DOCUMENT_2", "ICN_DOCUMENTLIST", "ICN_DOCUMENTS", "ICN_DOOR", "ICN_DOOR_1", "ICN_DOOR_2",
    "ICN_DOWN", "ICN_DOWNLOAD", "ICN_DOWNLOADS", "ICN_EDIT", "ICN_EMAIL", "ICN_EMPTYDOCUMENT",
    "ICN_ENERGY", "ICN_ENTRY", "ICN_EXEC", "ICN_EXPORT", "ICN_FAMILY", "ICN_FAMILY_1",
    "ICN_FAST_FORWARD", "ICN_FAVORITES", "ICN_FAVORITES_NEW", "ICN_FAVORITS", "ICN_FAVORITS_ADD",
    "ICN_FAX", "ICN_FILE", "ICN_FILE_1", "ICN_FILE_2", "ICN_FILE_3", "ICN_FILE_APPLY",
    "ICN_FILE_CANCEL", "ICN_FILE_CHART", "ICN_FILE_DEL", "ICN_FILE_DELETE", "ICN_FILE_FIND",
    "ICN_FILE_LOCK", "ICN_FILE_LOCKED", "ICN_FILE_REMOVE", "ICN_FILE_TEMP", "ICN_FILE_WEB",
    "ICN_FILELOCK", "ICN_FILEUNLOCKED", "ICN_FILTER", "ICN_FILTER_1", "ICN_FILTER_2",
    "ICN_FILTER_3", "ICN_FILTER_4", "ICN_FINANCE", "ICN_FINANCE_1", "ICN_FIND", "ICN_FIND_1",
    "ICN_FIND_2", "ICN_FINDFILES", "ICN_FINDUSERS", "ICN_FIRE", "ICN_FIREWALL", "ICN_FIRST",
    "ICN_FIRST_1", "ICN_FIRST_2", "ICN_FIRSTRECORD", "ICN_FLAG", "ICN_FLAG_1", "ICN_FLAG_3",
    "ICN_FOLDER", "ICN_FOLDER_FIND", "ICN_FOLDER_NEW", "ICN_FOLDER_OPEN", "ICN_FOLDERLOCK",
    "ICN_FOLDERS", "ICN_FOLDERS_1", "ICN_FOLDERUNLOCKED", "ICN_FORWARD", "ICN_FRIENDS",
    "ICN_FRIENDS_1", "ICN_GALLERY", "ICN_GAMES", "ICN_GIRL", "ICN_GIRL_1", "ICN_GIRL_2",
    "ICN_GIRL_3", "ICN_GIRL_4", "ICN_GIRL_5", "ICN_GO", "ICN_HARDDISK", "ICN_HARDDISK_WEB",
    "ICN_HAT", "ICN_HAT_1", "ICN_HD", "ICN_HELP", "ICN_HELP_1", "ICN_HISTORY", "ICN_HOME",
    "ICN_HOMEWORK", "ICN_HOSTCOMPUTER", "ICN_HOSTCOMPUTER_1", "ICN_HOUSE", "ICN_HOUSE_1",
    "ICN_HOUSE_2", "ICN_ID_CARD", "ICN_ID_CARD_1", "ICN_ID_CARD_2", "ICN_IMPORT", "ICN_INFO",
    "ICN_INFO_1", "ICN_INFORMATIONS", "ICN_KEY", "ICN_KEY_1", "ICN_KEY_2", "ICN_LARGEICONS",
    "ICN_LARGEICONS_1", "ICN_LAST", "ICN_LAST_1", "ICN_LASTRECORD", "ICN_LEFT", "ICN_LINK",
    "ICN_LINK_1", "ICN_LOCK", "ICN_MAIL", "ICN_MAILBOX_CLOSE", "ICN_MAILBOX_EMPTY", "ICN_MAP",
    "ICN_MASTERCARD", "ICN_MEMORY", "ICN_MEMORY_1", "ICN_MODEM", "ICN_MONEY", "ICN_MONEY_1",
    "ICN_MONEY_2", "ICN_MONEY_3", "ICN_MONEY_4", "ICN_MONEY_5", "ICN_MONEY_6", "ICN_MONITOR",
    "ICN_MONITOR_1", "ICN_MOVE", "ICN_MUSIC", "ICN_MUSIC_OFF", "ICN_MUSIC1", "ICN_NETWORK",
    "ICN_NETWORK_APP", "ICN_NETWORK_FIND", "ICN_NETWORK_LINKS", "ICN_NETWORKCONNECTION", "ICN_NEW",
    "ICN_NEW_1", "ICN_NEWDOCUMENT", "ICN_NEWFILES", "ICN_NEWFILES_1", "ICN_NEWS", "ICN_NEWS_1",
    "ICN_NEWS_2", "ICN_NEXT", "ICN_NEXT_1", "ICN_NEXT_2", "ICN_NEXT_3", "ICN_NEXTRECORD", "ICN_NO",
    "ICN_NOTEPAD", "ICN_OBJECTS", "ICN_OK", "ICN_OPEN", "ICN_OPEN_1", "ICN_OPTION", "ICN_OPTIONS",
    "ICN_PACK", "ICN_PACK2", "ICN_PAINT", "ICN_PASSWORD", "ICN_PASTE", "ICN_PAUSE", "ICN_PAYMENT",
    "ICN_PEN", "ICN_PEN_1", "ICN_PHONE", "ICN_PHONE_1", "ICN_PHONE_2", "ICN_PHONE_3",
    "ICN_PHONE_4", "ICN_PHONE_5", "ICN_PICTURES", "ICN_PIEDIAGRAM", "ICN_PIEDIAGRAM_1", "ICN_PLAY",
    "ICN_POINT", "ICN_POPEDOM", "ICN_PREFERENCES", "ICN_PREVIOUS", "ICN_PREVIOUS_1",
    "ICN_PREVIOUS_2", "ICN_PREVIOUSRECORD", "ICN_PRINT", "ICN_PRINT_PREVIEW", "ICN_PROCESSING",
    "ICN_PROCESSING_1", "ICN_REC", "ICN_REDO", "ICN_REDO_1", "ICN_REDO_2", "ICN_REDO_3",
    "ICN_REFRESH", "ICN_REFRESH_1", "ICN_REFRESH_2", "ICN_REGISTER", "ICN_REHAB", "ICN_REHAB_1",
    "ICN_REMOVE", "ICN_REPORT", "ICN_REPORT_1", "ICN_REPORT_2", "ICN_REPORT_3", "ICN_REPORT_4",
    "ICN_RESOURCES", "ICN_REWIND", "ICN_RIGHT", "ICN_SAVE", "ICN_SAVE_AS", "ICN_SAVE_1",
    "ICN_SAVE_2", "ICN_SAVE_AS_2", "ICN_SAVE_AS_3", "ICN_SEARCH", "ICN_SEARCH_CONTENT",
    "ICN_SEARCH_1", "ICN_SECURITY", "ICN_SECURITY_1", "ICN_SECURITY_2", "ICN_SETTING",
    "ICN_SETTINGS", "ICN_SHOPPINGCART", "ICN_SHOPPINGCARTFULL", "ICN_SHOWALIST", "ICN_SKIPFORWARD",
    "ICN_SMYLE", "ICN_SQUAREBLUE", "ICN_SQUAREGREEN", "ICN_STAR", "ICN_STOP", "ICN_STREETLAMP",
    "ICN_TARGET", "ICN_TIMER", "ICN_TOOL", "ICN_TOOL_BOX", "ICN_TOOL_1", "ICN_TOOL_2", "ICN_TOOLS",
    "ICN_TRASH", "ICN_UNDO", "ICN_UNDO_1", "ICN_UNDO_2", "ICN_UNDO_3", "ICN_UNLOCK",
    "ICN_UNLOCKED", "ICN_UNLOCKED_1", "ICN_UNLOCKED_2", "ICN_UNPACK", "ICN_UP", "ICN_UPLOAD",
    "ICN_USER", "ICN_USER_1", "ICN_USER_2", "ICN_USER_3", "ICN_USER_4", "ICN_USER_5", "ICN_USER_6",
    "ICN_USER_7", "ICN_USER_8", "ICN_USERCARD_1", "ICN_USERCARD_2", "ICN_USERGROUP",
    "ICN_USERGROUP_1", "ICN_USERGROUP_2", "ICN_USERPOPEDOM", "ICN_USERS", "ICN_USERSECURITY",
    "ICN_VISA_CARD", "ICN_WEB", "ICN_WEB_CONNECT", "ICN_WEB_LINK", "ICN_WEB_SERVER",
    "ICN_WRITEARTICLE", "ICN_WRITEDOCUMENT", "ICN_WIZARD", "ICN_WOMAN", "ICN_WOMEN_1",
    "ICN_WOMEN_2", "ICN_WOMEN_3", "ICN_WOMEN_4", "ICN_WOMEN_5", "ICN_WOMEN_6", "ICN_WOMEN_7",
    "ICN_WOMEN_8", "ICN_WOMEN_9", "ICN_WOMEN_10", "ICN_WORK", "ICN_WORKER", "ICN_WORKFLOW",
    "ICN_YES", "ICN_YES_1", "ICN_ZOOMIN", "ICN_ZOOMOUT",
};

// Searches from the front and returns the position itself, so the order of kIconNames is part of
// the result: "icn_add" gives 2 because two names stand before it. Inserting or sorting names
// would change the indexes of those behind them.
int iconIndex(std::string_view name)
{
    for (size_t i = 0; i < kIconNames.size(); ++i)
        if (equalsNoCase(kIconNames[i], name))
            return int(i);
    // 0 cannot stand for a missing name, as it is the index of ICN_ABOUT. The -1 can be handed to
    // iconName(), which answers it with an empty view.
    return -1;
}

// The reverse of iconIndex(): 2 gives ICN_ADD, in the spelling of the list whatever case the name
// was read in.
std::string_view iconName(int index)
{
    // The sign is tested before the conversion to size_t, which would turn a negative index into a
    // huge positive one. Valid indexes run from 0 to kIconNameCount - 1, that is 415.
    if (index < 0 || size_t(index) >= kIconNames.size())
        return {};
    return kIconNames[size_t(index)];
}

// The one comparison behind the name lookups here and the tokenizer's reading of the writer's key
// names, so a change to it affects what all of them accept.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    // The sizes must agree first: they keep a name from matching a longer one that begins with it,
    // such as ICN_ADD and ICN_ADD_1, and they bound the read in both views. A string_view need not
    // end in a null character, so a comparison without a length could run past it.
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The result is the table's code and not a position: "wevent_click" gives 0x21, or 33.
int eventCode(std::string_view name)
{
    for (const auto &e : kEvents)
        if (equalsNoCase(e.name, name))
            return int(e.code);
    // 0 is free to mean "no such event" because no row of kEvents has that code; a new row must
    // not use it.
    return 0;
}

// Unlike eventCode() this returns the exact spelling of the table, so a name read in another case
// comes back as the table writes it.
std::string_view eventName(uint32_t code)
{
    // The whole value is compared, not single bits: 0x21 is wEVENT_Click, but 0x21 and 0x42
    // combined to 0x63 match no row. Codes are unique in the table, so the order of the rows does
    // not matter here.
    for (const auto &e : kEvents)
        if (e.code == code)
            return e.name;
    // This also answers code 0, the result of eventCode() for an unknown name.
    return {};
}

// Expects the key code alone, without modifier bits. 0x2041, Ctrl with A, matches nothing here;
// masked with kKeyCodeMask it becomes 0x41 and gives "A".
std::string_view acceleratorName(uint32_t key)
{
    // The function returns a view, which needs text that outlives the call. A character built in a
    // local buffer would be gone by then, so each digit and letter has its own literal.
    static const char *const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char *const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K",
        "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    // The codes are those of the characters '0' to '9', so the distance from 0x30 is the place in
    // the list: 0x35 gives 5 and with it "5".
    if (key >= 0x30 && key <= 0x39)
        return digits[key - 0x30];
    // Only capitals are covered: 0x43 is two past 0x41 and gives "C", while the small letter 0x63
    // falls through to the empty result.
    if (key >= 0x41 && key <= 0x5A)
        return letters[key - 0x41];
    // The named keys start at 0x100, above both character ranges, so the order of the three tests
    // does not affect the result. 0x108 gives "PgDown", which the tokenizer reads back to the same
    // code.
    for (const auto &k : kAcceleratorNames)
        if (k.code == key)
            return k.name;
    // Codes in the gaps end here too, such as 0x120 between F16 at 0x11C and Enter at 0x14D. A
    // caller has to test for the empty view before it writes the name after a modifier.
    return {};
}

} // namespace designer
