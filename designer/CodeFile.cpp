// The file of generated source.
#include "designer/CodeFile.h"

#include "designer/AtomicFile.h"
#include "designer/CCode.h"
#include "designer/HostNames.h"

namespace designer {

std::string DefaultCodeFileName(std::string_view resourcePath, uint8_t language)
{
    std::string_view base = BaseName(resourcePath);
    base = base.substr(0, base.find('.'));
    return std::string(base) + (language == kLangC ? ".c" : ".basic");
}

bool SaveGeneratedCode(const std::string &path, std::string_view text, std::string &error)
{
    return writeFileAtomically(path, text, error);
}

} // namespace designer
