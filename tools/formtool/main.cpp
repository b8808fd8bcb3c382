// formtool COMMAND SCRIPT: works on a form resource script as the designer reads it.
//
//   dump SCRIPT               prints every resource, item, event, menu item and symbol, and
//                             the lines of dialogs that no item was read from
//   resave SCRIPT [OUT]       loads and saves the script (to OUT, default SCRIPT itself);
//                             refused when a part of it cannot be read, as it would be lost
//        --rewrite            writes every dialog from its parsed items instead of copying it
//   check SCRIPT              saves the script in memory, untouched; exit 1 unless that gives
//                             the script's bytes and every part of it is read, naming the first
//                             line that differs; names the lines of a dialog that the designer
//                             does not show (a save keeps them as written)
//   gen --lang c|basic SCRIPT [FORM]
//                             prints the host program of a form (the first dialog unless
//                             FORM names one) as the designer generates it; exit 1 when a
//                             name cannot go into host source
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "designer/CCode.h"
#include "designer/CodeFile.h"
#include "designer/CQhResFile.h"
#include "designer/ScriptTables.h"

using namespace designer;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: formtool dump SCRIPT | resave [--rewrite] SCRIPT [OUT] | check SCRIPT\n"
                         "       formtool gen --lang c|basic SCRIPT [FORM]\n");
    return 2;
}

bool load(CQhResFile &file)
{
    if (!file.Load()) {
        std::fprintf(stderr, "formtool: %s\n", file.lastError().c_str());
        return false;
    }
    file.ParseForEditing();
    for (const auto &problem : file.problems())
        std::fprintf(stderr, "formtool: %s: %s\n", file.path().c_str(), problem.c_str());
    return true;
}

// A logical line of the script without the white space it starts with.
std::string trimmedLine(const CQhResFile &file, int line)
{
    const std::string &text = file.lines()[size_t(line)];
    return text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
}

void dumpItem(const CQhDlg &d)
{
    std::printf("  item kind=%u name=\"%s\" rect=%d,%d,%d,%d flags=0x%x value=%d icon=%d\n",
                unsigned(d.kind), d.name.c_str(), d.x, d.y, d.width, d.height, unsigned(d.flags),
                int(d.value), int(d.iconIndex));
    auto text = [](const char *label, const std::string &s) {
        if (!s.empty())
            std::printf("    %s=\"%s\"\n", label, s.c_str());
    };
    text("caption", d.caption);
    text("status", d.status);
    text("tooltip", d.tooltip);
    text("picture", d.picture);
    text("menu", d.menuName);
    text("context", d.contextMenuName);
    for (const auto &e : d.events)
        if (e.code)
            std::printf("    event %s -> %s\n", std::string(eventName(e.code)).c_str(), e.handler.c_str());
}

int dump(const char *path)
{
    CQhResFile file(path);
    if (!load(file))
        return 1;
    for (int slot = 0; slot < kResourceSlots; ++slot) {
        const CQhRes *res = file.GetRes(slot);
        if (!res)
            continue;
        if (res->kind == ResKind::Dialog) {
            std::printf("slot %d dialog \"%s\" cell=%d font=%d face=\"%s\" lines=%d-%d events=%d-%d\n",
                        slot, res->name.c_str(), int(res->cellMode), int(res->fontSize),
                        res->faceName.value_or("").c_str(), res->firstLine, res->lastLine,
                        res->firstEventsLine, res->lastEventsLine);
            if (res->bannerPresent)
                std::printf("  banner title=\"%s\" caption=\"%s\" word=%s colours=%06x,%06x icon=%s "
                            "picture=\"%s\" flags=0x%x\n",
                            res->banner.caption.c_str(), res->banner.status.c_str(),
                            res->banner.name.c_str(), unsigned(res->banner.colour1),
                            unsigned(res->banner.colour2), res->banner.bannerIcon.c_str(),
                            res->banner.bannerPicture.c_str(), unsigned(res->banner.flags));
            for (size_t i = 0; i < res->ItemCount(); ++i)
                dumpItem(*res->Item(i));
            for (int line : res->keptLines)
                std::printf("  kept line %d, not shown: %s\n", line + 1, trimmedLine(file, line).c_str());
        } else {
            std::printf("slot %d menu \"%s\"\n", slot, res->name.c_str());
            for (const auto &m : res->menu->items)
                std::printf("  item %u level=%d id=%d%s%s text=\"%s\" status=\"%s\" flags=0x%x images=%d,%d\n",
                            unsigned(m.number), int(m.level), int(m.id), m.idName.empty() ? "" : " name=",
                            m.idName.c_str(), m.text.c_str(), m.status.c_str(), unsigned(m.flags),
                            int(m.image1), int(m.image2));
        }
    }
    for (const auto &s : file.symbols())
        std::printf("symbol %s = %d\n", s.name.c_str(), int(s.value));
    return 0;
}

int resave(const std::vector<std::string> &args)
{
    bool rewrite = false;
    std::vector<std::string> paths;
    for (const auto &a : args)
        if (a == "--rewrite")
            rewrite = true;
        else
            paths.push_back(a);
    if (paths.empty() || paths.size() > 2)
        return usage();
    CQhResFile file(paths[0]);
    if (!load(file))
        return 1;
    if (!file.problems().empty()) {
        std::fprintf(stderr, "formtool: not saved: the parts above would be lost\n");
        return 1;
    }
    if (rewrite)
        file.ForEachRes([](CQhRes &r) { r.MarkChanged(); });
    if (!file.Save(paths.size() == 2 ? paths[1] : paths[0])) {
        std::fprintf(stderr, "formtool: %s\n", file.lastError().c_str());
        return 1;
    }
    return 0;
}

// The first line where the script and its save differ, as "line N: A / B" (N counts the
// script's lines from 1); empty when they agree.
std::string firstDifference(const std::string &script, const std::string &saved)
{
    size_t line = 1, start = 0, i = 0;
    const size_t common = std::min(script.size(), saved.size());
    while (i < common && script[i] == saved[i]) {
        if (script[i] == '\n') {
            ++line;
            start = i + 1;
        }
        ++i;
    }
    if (i == common && script.size() == saved.size())
        return {};
    auto lineAt = [start](const std::string &s) {
        if (start >= s.size())
            return std::string("(the end)");
        const size_t end = s.find_first_of("\r\n", start);
        return "\"" + s.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\"";
    };
    return "line " + std::to_string(line) + ": " + lineAt(script) + " / " + lineAt(saved);
}

bool readBytes(const std::string &path, std::string &out)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        out.append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// A script reads back unchanged when a save of it, untouched, writes the bytes it holds.
int check(const std::string &path)
{
    CQhResFile file(path);
    std::string script;
    if (!load(file))
        return 1;
    if (!readBytes(path, script)) {
        std::fprintf(stderr, "formtool: %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    int dialogs = 0, menus = 0;
    file.ForEachRes([&](CQhRes &r) { ++(r.kind == ResKind::Dialog ? dialogs : menus); });
    // The designer shows no control of these lines; a save writes them back as they are.
    file.ForEachRes([&](CQhRes &r) {
        for (int line : r.keptLines)
            std::printf("%s: line %d of dialog \"%s\" is kept as written, the designer does not show it: %s\n",
                        path.c_str(), line + 1, r.name.c_str(), trimmedLine(file, line).c_str());
    });
    const std::string difference = firstDifference(script, file.Serialize());
    std::printf("%s: %d dialogs, %d menus, %zu symbols; %s\n", path.c_str(), dialogs, menus, file.symbols().size(),
                difference.empty() ? "reads back unchanged" : "DOES NOT read back unchanged");
    if (!difference.empty())
        std::printf("  script / saved, %s\n", difference.c_str());
    return difference.empty() && file.problems().empty() ? 0 : 1;
}

int generate(const std::vector<std::string> &args)
{
    if (args.size() < 3 || args.size() > 4 || args[0] != "--lang" ||
        (args[1] != "c" && args[1] != "basic"))
        return usage();
    CQhResFile file(args[2]);
    if (!load(file))
        return 1;
    std::string text, error;
    if (!GenerateFormCode(file, args.size() == 4 ? args[3] : std::string(), file.path(),
                          args[1] == "c" ? kLangC : kLangBasic, text, error)) {
        std::fprintf(stderr, "formtool: %s: %s\n", args[2].c_str(), error.c_str());
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    std::string command = argv[1];
    if (command == "dump" && argc == 3)
        return dump(argv[2]);
    if (command == "check" && argc == 3)
        return check(argv[2]);
    if (command == "resave")
        return resave(std::vector<std::string>(argv + 2, argv + argc));
    if (command == "gen")
        return generate(std::vector<std::string>(argv + 2, argv + argc));
    return usage();
}
