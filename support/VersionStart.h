// The first start of a new program version: the version is stored per product and the user
// is offered the release notes.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <string_view>

// Nothing happens when the stored version equals version. Otherwise the product's web-update
// state becomes "Complete"; a newer version is stored and, with a notes file, the user is
// asked whether to read the notes; an older one (a downgrade) keeps the stored version.
QSC_INET_API void SaveVersion(uint32_t version, std::string_view product, std::string_view notesFile,
                              std::string_view platform);
