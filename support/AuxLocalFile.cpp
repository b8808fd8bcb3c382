// Local file names from the host; see AuxLocalFile.h.
#include "support/AuxLocalFile.h"

#include "support/AuxPaths.h"
#include "support/SupportStrings.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool nonEmptyFile(const fs::path &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec;
}

} // namespace

const std::string &FormWindowsLocalFName(std::string_view name, std::string &out, std::string *message)
{
    namespace s = support::strings;
    out.clear();
    std::error_code ec;
    const std::string full = name.empty() ? std::string() : fs::absolute(fs::path(name), ec).lexically_normal().string();
    std::string warning;
    if (!ec && !full.empty() && full != name) {
        if (name.find(':') == std::string_view::npos && name.find(kLocalPathSep) == std::string_view::npos) {
            std::string inProgramFolder;
            FormFNameInAppPath(name, inProgramFolder);
            if (nonEmptyFile(inProgramFolder)) {
                out = inProgramFolder;
                if (message)
                    message->clear();
                return out;
            }
        }
        warning = s::text(s::kRelativePathConverted, {name, full});
    }
    if (!name.empty() && nonEmptyFile(fs::path(name))) {
        out = full;
        if (message)
            *message = warning;
        return out;
    }
    if (message) {
        *message = s::text(s::kWindowsFileMissing, {name});
        if (!warning.empty())
            *message += "\n" + warning;
    }
    return out;
}
