// Which module's texts and templates a lookup by number takes: the calling program's, or
// the library's own. The library's exported functions run with the caller's set current;
// its DLL_ functions and its own dialogs make the library's current for one call.
#pragma once

#include "support/QscInetExport.h"

#include "platform/resources.h"

namespace support {

using platform::resources::Module;

QSC_INET_API Module CurrentResources();
// Returns the previous module.
QSC_INET_API Module SetCurrentResources(Module module);

// Makes the library's resources current for its scope and puts the previous ones back.
class QSC_INET_API LibraryResourcesScope {
public:
    LibraryResourcesScope() : m_previous(SetCurrentResources(Module::Support)) {}
    ~LibraryResourcesScope() { SetCurrentResources(m_previous); }
    LibraryResourcesScope(const LibraryResourcesScope &) = delete;
    LibraryResourcesScope &operator=(const LibraryResourcesScope &) = delete;

private:
    Module m_previous;
};

} // namespace support
