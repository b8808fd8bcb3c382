// Keyboard code detection; see KbdLayout.h.
#include "support/KbdLayout.h"
#include "support/Ascii.h"

#include "support/LinuxFacts.h"
#include "support/StrPrintf.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <strings.h>

namespace facts = support::linux_facts;

namespace {

struct LayoutCode {
    std::string_view xkb;
    std::string_view code;
};

// XKB layout names and the DOS keyboard codes of the same national keyboards.
constexpr std::array<LayoutCode, 19> kLayoutCodes = {{
    {"us", "US"}, {"gb", "UK"}, {"fr", "FR"}, {"de", "GR"}, {"it", "IT"}, {"es", "SP"}, {"ch", "SG"},
    {"latam", "LA"}, {"ca", "CF"}, {"be", "BE"}, {"pt", "PO"}, {"br", "BR"}, {"dk", "DK"}, {"no", "NO"},
    {"se", "SV"}, {"fi", "SU"}, {"nl", "NL"}, {"at", "GR"}, {"ie", "UK"},
}};

struct CodeNumber {
    std::string_view code;
    uint8_t number;
};

constexpr std::array<CodeNumber, 10> kKbdNumbers = {{
    {"US", 0}, {"UK", 1}, {"FR", 2}, {"GR", 3}, {"IT", 4}, {"SP", 5}, {"SG", 6}, {"LA", 7}, {"CF", 8}, {"BE", 9},
}};

constexpr std::array<std::string_view, 3> kPreferred = {"SP", "FR", "PO"};

bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string upperCut(std::string_view text)
{
    std::string s(text.substr(0, text.find('.')));
    std::transform(s.begin(), s.end(), s.begin(), support::ascii::toUpper);
    if (size_t kbd = s.find("KBD"); kbd != std::string::npos)
        s = s.substr(kbd + 3);
    return s;
}

std::atomic<KbdChooser> g_chooser{nullptr};

} // namespace

KbdChooser SetKbdChooser(KbdChooser chooser)
{
    return g_chooser.exchange(chooser);
}

void WhatKbd(std::string &out, std::string_view layout)
{
    out.clear();
    for (const LayoutCode &lc : kLayoutCodes)
        if (sameText(lc.xkb, layout))
            out = upperCut(lc.code);
}

int AnyProtected(int &best, std::string_view code)
{
    if (best == 0)
        return 0;
    for (size_t rank = 0; rank < kPreferred.size(); ++rank)
        if (sameText(kPreferred[rank], code) && (best == -1 || best > int(rank)))
            best = int(rank);
    return best;
}

std::string PreloadedPCKbd(const std::vector<std::string> &layouts)
{
    int best = -1;
    std::string last;
    for (const std::string &layout : layouts) {
        std::string code;
        WhatKbd(code, layout);
        if (code.empty())
            continue;
        last = code;
        if (AnyProtected(best, code) == 0)
            break;
    }
    return best >= 0 ? std::string(kPreferred[size_t(best)]) : last;
}

std::string NormalizePCKbd(std::string_view text)
{
    std::string s = upperCut(text);
    if (s.empty() || s == "DV" || s == "USX")
        return "US";
    return s;
}

void GetPCKeyboard(std::string &out)
{
    std::string code = PreloadedPCKbd(facts::configuredXkbLayouts());
    out = NormalizePCKbd(code.empty() ? "SP" : code);
}

void GetKbd(std::string *out, bool select, bool debug)
{
    if (!out)
        return;
    std::string code;
    if (auto layout = facts::activeXkbLayout())
        WhatKbd(code, *layout);
    else
        GetPCKeyboard(code);
    if (select && debug)
        if (KbdChooser chooser = g_chooser.load())
            chooser(code);
    *out = code;
}

uint8_t KbdName2Nr(std::string_view code)
{
    for (const CodeNumber &cn : kKbdNumbers)
        if (sameText(cn.code, code))
            return cn.number;
    return 0;
}

uint8_t GetClassNr(std::string *trace, bool select, bool debug)
{
    std::string code;
    GetKbd(&code, select, debug);
    const uint8_t nr = KbdName2Nr(code);
    if (trace)
        *trace += StrPrintf("\nKbd='%s'- nr=%d", code.c_str(), int(nr));
    return nr;
}

bool AllowQcomByDefault()
{
    std::string code;
    GetKbd(&code);
    return std::any_of(kPreferred.begin(), kPreferred.end(), [&](std::string_view p) { return sameText(p, code); });
}
