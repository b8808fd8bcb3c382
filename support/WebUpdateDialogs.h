// The library's own windows for the web update: its message boxes, the searching box, the
// product dialog, the update form, the progress boxes and the save-a-copy dialog.
#pragma once

#include "support/QscInetExport.h"
#include "support/WebUpdateUi.h"

#include <memory>

QSC_INET_API std::unique_ptr<support::web::WebUpdateUi> MakeWebUpdateDialogs();
