/*
 * Holds the phone book's message texts in one constant table and hands that table to the
 * platform's string resources, through which PhoneBookText formats them by number.
 */
#include "serial/phonebook/PhoneBookStrings.h"

#include "platform/resources.h"

namespace serial::phonebook {
namespace {

using platform::resources::StringEntry;

// The placeholders are filled by position, so their order is tied to the callers: kImported gets
// the count, then the text file, then the book. Moving a {} within a text means changing the call
// as well.
constexpr StringEntry kStrings[] = {
    {kTextBookNotOpened, "The phone book {} cannot be imported: {}."},
    {kUnnamedEntry, "New entry"},
    {kSameNameOtherPhone, "The phone book {} has an entry {} with the number {}, not {}."},
    {kEntryWithoutPhone, "The entry {} has no phone number ({}) and is not added."},
    {kEntryRenamed, "The phone book {} has an entry {} already. Add this one as {}?"},
    {kEntryExists, "The entry {} with the number {} is in the phone book {} already."},
    {kStopImport, "An entry of {} was not added to the phone book {}. Stop the import?"},
    {kImported, "{} entries of {} were added to the phone book {}."},
    {kNothingImported, "No entry of {} was added to the phone book {}."},
    {kBackupFirst, "The phone book {} is saved in format {} now, which programs before version {} cannot read. "
                   "Keep a copy in its old format first?"},
    {kConvertOldBook, "The phone book {} was written by an older program. Save it in the format of version {}?"},
};
// Two texts under one number stop the build here.
static_assert(platform::resources::idsAreUnique(kStrings));

} // namespace

void RegisterPhoneBookStrings()
{
    platform::resources::addStrings(platform::resources::Module::Program, "phone book", kStrings);
}

} // namespace serial::phonebook
