// First start of a version; see VersionStart.h.
#include "support/VersionStart.h"

#include "support/AuxFormat.h"
#include "support/CProduct.h"
#include "support/LibraryBoxes.h"
#include "support/RegStore.h"
#include "support/StrPrintf.h"
#include "support/SupportStrings.h"

void SaveVersion(uint32_t version, std::string_view product, std::string_view notesFile, std::string_view platform)
{
    const uint32_t stored = LoadZAVProductVersion(product, platform);
    if (stored == version)
        return;
    // The web update's download of this version is done with.
    CProduct::ResetStatus(product, product);
    if (stored > version)
        return;
    SaveZAVProductVersion(product, version, platform);
    if (notesFile.empty())
        return;
    const uint32_t shortVersion = version >= 10000 ? version / 100 : version;
    namespace s = support::strings;
    const std::string major = std::to_string(shortVersion / 100);
    const std::string minor = StrPrintf("%02u", shortVersion % 100);
    const std::string text = s::text(s::kViewReleaseNotes, {product, major, minor});
    if (ShowLibraryBox(text, msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdYes)
        ShowVersionNotes(notesFile);
}
