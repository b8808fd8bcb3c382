// Fuzz entry of the ".reg" import: whatever the file holds, only this program's own tree is
// written, and the tree exported, imported and exported again gives the same file.
#include "FuzzFiles.h"

#include "platform/registry.h"
#include "support/RegFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include <strings.h>

namespace {

using platform::Registry;

constexpr HKEY kUser = HKEY_CURRENT_USER, kUsers = HKEY_USERS;

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_regfile: %s does not hold\n", what);
    std::abort();
}

std::string slurp(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only the program's keys exist: "Software\QSC" of the current user, ".DEFAULT\Software\QSC"
// of the users' root.
bool onlyOwnTree(Registry &reg)
{
    auto onlyPath = [&](HKEY root, std::initializer_list<const char *> path) {
        std::string key;
        for (const char *part : path) {
            if (!reg.values(root, key).empty())
                return false;
            const auto subkeys = reg.subkeys(root, key);
            if (subkeys.empty())
                return true;
            if (subkeys.size() > 1 || ::strcasecmp(subkeys[0].c_str(), part) != 0)
                return false;
            key += (key.empty() ? "" : "\\") + subkeys[0];
        }
        return true;
    };
    return onlyPath(kUser, {"Software", "QSC"}) && onlyPath(kUsers, {".DEFAULT", "Software", "QSC"});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A registry of the fuzzer's own, never the user's.
    setenv("XDG_CONFIG_HOME", fuzz::scratchFile("config").c_str(), 1);
    setenv("ORVEXWS_MACHINE_DIR", fuzz::scratchFile("machine").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Registry &reg = Registry::shared();
    reg.deleteTree(kUser, "Software");
    reg.deleteTree(kUsers, ".DEFAULT");
    const std::string file = fuzz::writeScratch("in.reg", std::span(data, size));
    std::string details;
    LoadRegKey(file, nullptr, nullptr, &details);
    mustHold(onlyOwnTree(reg), "an import writes only the program's own tree");

    if (!reg.keyExists(kUser, "Software\\QSC\\OrvexWS"))
        return 0;
    // The first round may drop what an export cannot carry (an empty binary value reads as
    // nothing, a name with a line break is left out); from then on the file is stable.
    std::string previous;
    for (int round = 0; round < 3; ++round) {
        const std::string exported = fuzz::scratchFile("round.reg").string();
        // The export may name what it left out and say so; the file it wrote still imports.
        SaveRegKey("Software\\QSC\\OrvexWS", exported, nullptr, nullptr, nullptr, kUser);
        const std::string text = slurp(exported);
        if (round == 2)
            mustHold(text == previous, "export, import and export give the same file");
        previous = text;
        reg.deleteTree(kUser, "Software");
        mustHold(LoadRegKey(exported, nullptr, nullptr, &details), "an export imports");
    }
    return 0;
}
