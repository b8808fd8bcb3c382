// The library's message and progress box templates; see MsgDlgTemplates.h.
#include "support/MsgDlgTemplates.h"

#include <array>
#include <map>
#include <mutex>
#include <utility>

namespace {

using platform::resources::Module;

constexpr MsgDlgControl kPrintLarge[] = {
    {1117, MsgCtl::Line, "Printing: '%s'"},
    {1118, MsgCtl::Line, "\n"},
    {1119, MsgCtl::Line, "Progress"},
    {1212, MsgCtl::Bar, ""},
    {1120, MsgCtl::Line, "Time to go:"},
    {1047, MsgCtl::Line, "Level"},
    {1213, MsgCtl::Bar, ""},
    {1121, MsgCtl::Line, "Partial time to go:"},
    {1122, MsgCtl::Line, "Page:"},
    {-1, MsgCtl::Separator, ""},
    {1000, MsgCtl::Button, "Disable Progress Dialog Box"},
    {2, MsgCtl::Button, "Cancel"},
};

constexpr MsgDlgControl kPrintSmall[] = {
    {1117, MsgCtl::Line, "Printing: '%s'"},
    {1212, MsgCtl::Bar, ""},
    {1000, MsgCtl::Button, "Disable Progress Dialog Box"},
};

constexpr MsgDlgControl kCopy[] = {
    {1117, MsgCtl::Line, "Src File"},
    {1118, MsgCtl::Line, "Tgt File"},
    {1213, MsgCtl::Animation, ""},
    {1119, MsgCtl::Line, "Progress"},
    {1212, MsgCtl::Bar, ""},
    {1120, MsgCtl::Line, "Time to go:"},
    {2, MsgCtl::Button, "Cancel"},
};

constexpr MsgDlgControl kWebSearch[] = {
    {-1, MsgCtl::GroupBox, ""},
    {1117, MsgCtl::CentredLine, "Searching Internet for update versions.\nOne moment, please"},
};

constexpr MsgDlgControl kGeneric[] = {
    {-1, MsgCtl::GroupBox, ""},
    {1117, MsgCtl::CentredLine, ""},
    {2, MsgCtl::Button, "Cancel"},
    {3, MsgCtl::Button, "Continue"},
};

// The remote GUI's debug view: a window object's dump.
constexpr MsgDlgControl kObjectDump[] = {
    {1117, MsgCtl::Line, ""},
    {2, MsgCtl::Button, "Close"},
};

constexpr std::array<MsgDlgTemplate, 6> kLibraryTemplates = {{
    {1003, "Printing", false, kPrintLarge},
    {30737, "Printing", true, kPrintSmall},
    {30732, "File copy", false, kCopy},
    {30736, "Web update", false, kWebSearch},
    {158, "Message", false, kGeneric},
    {30758, "DWM Dbg", false, kObjectDump},
}};

struct Registry {
    std::mutex mutex;
    std::map<std::pair<Module, unsigned>, const MsgDlgTemplate *> byId;

    Registry()
    {
        for (const MsgDlgTemplate &t : kLibraryTemplates)
            byId.emplace(std::pair(Module::Support, t.id), &t);
    }
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

void AddMsgDlgTemplates(Module module, std::span<const MsgDlgTemplate> templates)
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    for (const MsgDlgTemplate &t : templates)
        r.byId.emplace(std::pair(module, t.id), &t);
}

const MsgDlgTemplate *FindMsgDlgTemplate(Module module, unsigned id)
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    const auto it = r.byId.find({module, id});
    return it != r.byId.end() ? it->second : nullptr;
}
