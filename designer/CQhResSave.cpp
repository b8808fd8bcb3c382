// The bytes a save writes. A hand-written script keeps its own layout: every line that the
// model still gives as it gave it when the script was read is written with the bytes it was
// read from (its blank lines, continuations and line end), lines the readers did not take
// stay in their place, and only what changed is written anew.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>

#include "designer/CQhResFile.h"

namespace designer {

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isScriptSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isScriptSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::string DefineLine(const ScriptSymbol &s)
{
    char line[400];
    // The menu tokenizer knows no sign: a negative value goes out as hexadecimal.
    if (s.value < 0)
        std::snprintf(line, sizeof line, "DEFINE  %-32s0x%08" PRIX32, s.name.c_str(), uint32_t(s.value));
    else
        std::snprintf(line, sizeof line, "DEFINE  %-32s%" PRId32, s.name.c_str(), s.value);
    return line;
}

void CQhResFile::NoteWhatWasRead()
{
    m_readAs.clear();
    m_inBlock.assign(m_lines.size(), false);
    // Every block read, with what the writer gives for it now. A block that starts inside
    // another (an events line among a dialog's header statements) is that one's: its lines
    // are not the model's lines of its own.
    struct Read {
        int first, last;
        ScriptOut written;
    };
    std::vector<Read> blocks;
    bool ranOut = false, overlap = false;
    m_readResources = 0;
    for (const auto &r : m_slots) {
        if (!r)
            continue;
        if (r->kind == ResKind::Dialog) {
            r->NoteStatementsAsRead();
            Read dialog{r->firstLine, r->lastLine, {}}, events{r->firstEventsLine, r->lastEventsLine, {}};
            // A block whose reading ran out of lines took every line to the end of the file.
            ranOut = ranOut || r->beginLine < 0 || r->endLine < 0 ||
                     (r->firstEventsLine >= 0 && (r->eventsBeginLine < 0 || r->eventsEndLine < 0));
            r->WriteDialogFromItems(dialog.written);
            r->WriteEventsFromItems(events.written);
            blocks.push_back(std::move(dialog));
            blocks.push_back(std::move(events));
        } else if (r->menu) {
            // A menu's items keep no lines: the writer's lines stand for the read ones in turn,
            // when there are as many of both (a submenu with no items, say, is written
            // otherwise).
            Read menu{r->menu->firstLine, r->menu->lastLine, {}};
            r->WriteMenu(menu.written);
            while (!menu.written.empty() && menu.written.front().text.empty())
                menu.written.erase(menu.written.begin());
            std::vector<int> read;
            for (int i = menu.first; i >= 0 && i <= menu.last && size_t(i) < m_lines.size(); ++i)
                if (trimmed(m_lines[size_t(i)]).substr(0, 2) != "//")
                    read.push_back(i);
            if (read.size() == menu.written.size())
                for (size_t i = 0; i < read.size(); ++i)
                    menu.written[i].source = read[i];
            else
                menu.written.clear();
            blocks.push_back(std::move(menu));
        }
        ++m_readResources;
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const Read &a, const Read &b) { return a.first < b.first; });
    int covered = -1;
    for (const auto &b : blocks) {
        if (b.first < 0 || size_t(b.last) >= m_lines.size())
            continue;
        for (int i = b.first; i <= b.last; ++i)
            m_inBlock[size_t(i)] = true;
        if (b.first <= covered) {
            overlap = true;
            continue;
        }
        covered = b.last;
        for (const auto &line : b.written)
            if (line.source >= b.first && line.source <= b.last)
                m_readAs[line.source] = line.text;
    }
    // A DEFINE line inside a block is that block's, too.
    for (const auto &s : m_symbols)
        if (s.line >= 0 && size_t(s.line) < m_inBlock.size() && !m_inBlock[size_t(s.line)]) {
            m_readAs[s.line] = DefineLine(s);
            m_inBlock[size_t(s.line)] = true;
        }
    // Lines of such blocks have more than one meaning: kept beside the writer's lines they
    // could come to read as something else.
    m_keepsText = !ranOut && !overlap;
    m_readAsKnown = true;
}

bool CQhResFile::ChangedSinceRead() const
{
    int read = 0;
    bool changed = false;
    for (const auto &r : m_slots)
        if (r) {
            changed = changed || r->writesFromItems() || (r->editor && r->editor->modified);
            ++read;
        }
    return changed || read != m_readResources;
}

namespace {

// One block of the model as the writer gives it, with the lines it was read from (none for a
// block made in the designer).
struct Piece {
    enum Kind { Dialog, Symbol, Menu } kind;
    ScriptOut lines;
    int first = -1, last = -1;
    bool rewritten = false; // a menu written from its record
    int before = -1;        // a new piece: the read line it goes before (-1: where its kind goes)
};

// More than this many line pairs and a changed menu is written whole.
constexpr size_t kMaxMenuComparison = 4u << 20;

class Merger {
public:
    Merger(const std::string &text, const std::vector<LineSpan> &spans, const std::vector<std::string> &lines,
           const std::string &eol, const std::unordered_map<int, std::string> *readAs)
        : m_text(text), m_spans(spans), m_lines(lines), m_eol(eol), m_readAs(readAs) {}

    std::string out;

    void original(int k)
    {
        const size_t from = k == 0 ? 0 : m_spans[size_t(k) - 1].end;
        out.append(m_text, from, m_spans[size_t(k)].end - from);
    }
    void fresh(const std::string &text)
    {
        if (!out.empty() && out.back() != '\n')
            out += m_eol;
        out += text;
        out += m_eol;
    }
    // A changed line in the place of a read one keeps the blank lines before it.
    void instead(int k, const std::string &text)
    {
        const size_t from = k == 0 ? 0 : m_spans[size_t(k) - 1].end;
        out.append(m_text, from, m_spans[size_t(k)].begin - from);
        fresh(text);
    }
    void trailer()
    {
        out.append(m_text, m_spans.empty() ? 0 : m_spans.back().end, std::string::npos);
    }
    // A line the model holds goes when the model no longer gives it; another stays.
    bool owned(int k) const
    {
        if (!m_readAs)
            return true;
        return m_readAs->count(k) != 0;
    }

    void piece(const Piece &p)
    {
        if (p.first < 0) {
            for (const auto &line : p.lines)
                fresh(line.text);
            return;
        }
        size_t from = 0;
        while (from < p.lines.size() && p.lines[from].text.empty() && p.lines[from].source < 0)
            ++from; // the blank line that parts new blocks: the read one keeps its own
        if (p.rewritten)
            menu(p, from);
        else
            tagged(p, from);
    }

private:
    void tagged(const Piece &p, size_t from)
    {
        int pos = p.first;
        for (size_t i = from; i < p.lines.size(); ++i) {
            const OutLine &line = p.lines[i];
            if (line.source < pos || line.source > p.last) {
                fresh(line.text);
                continue;
            }
            for (int k = pos; k < line.source; ++k)
                if (!owned(k))
                    original(k);
            bool asRead = line.verbatim;
            if (m_readAs && !asRead) {
                auto was = m_readAs->find(line.source);
                asRead = was != m_readAs->end() && was->second == line.text;
            }
            if (asRead)
                original(line.source);
            else
                instead(line.source, line.text);
            pos = line.source + 1;
        }
        for (int k = pos; k <= p.last; ++k)
            if (!owned(k))
                original(k);
    }

    // A menu's items carry no lines of their own: its read lines and the written ones are
    // paired by their text, and a comment inside it stays.
    void menu(const Piece &p, size_t from)
    {
        const size_t m = size_t(p.last - p.first + 1), n = p.lines.size() - from;
        // A read line is what the writer gave for it when it was read, where that is known.
        auto same = [&](size_t i, size_t j) {
            const int line = p.first + int(i);
            const auto was = m_readAs ? m_readAs->find(line) : std::unordered_map<int, std::string>::const_iterator();
            const std::string &read = m_readAs && was != m_readAs->end() ? was->second : m_lines[size_t(line)];
            return trimmed(read) == trimmed(p.lines[from + j].text);
        };
        auto comment = [&](size_t i) { return trimmed(m_lines[size_t(p.first) + i]).substr(0, 2) == "//"; };
        std::vector<uint32_t> common;
        if (m * n <= kMaxMenuComparison) {
            common.assign((m + 1) * (n + 1), 0);
            for (size_t i = m; i-- > 0;)
                for (size_t j = n; j-- > 0;)
                    common[i * (n + 1) + j] = same(i, j) ? common[(i + 1) * (n + 1) + j + 1] + 1
                                                         : std::max(common[(i + 1) * (n + 1) + j],
                                                                    common[i * (n + 1) + j + 1]);
        }
        auto at = [&](size_t i, size_t j) { return common.empty() ? 0u : common[i * (n + 1) + j]; };
        size_t i = 0, j = 0;
        while (i < m || j < n) {
            if (i < m && j < n && !common.empty() && same(i, j)) {
                original(p.first + int(i++));
                ++j;
            } else if (i < m && (j == n || at(i + 1, j) >= at(i, j + 1))) {
                if (comment(i))
                    original(p.first + int(i));
                ++i;
            } else {
                fresh(p.lines[from + j++].text);
            }
        }
    }

    const std::string &m_text;
    const std::vector<LineSpan> &m_spans;
    const std::vector<std::string> &m_lines;
    const std::string &m_eol;
    const std::unordered_map<int, std::string> *m_readAs;
};

} // namespace

std::string CQhResFile::Serialize()
{
    if (m_readAsKnown && !m_keepsText)
        return ChangedSinceRead() ? ModelText() : m_text;
    std::vector<Piece> pieces;
    for (const auto &r : m_slots)
        if (r && r->kind == ResKind::Dialog) {
            if (r->editor && r->editor->modified)
                r->WriteFormToItems();
            Piece dialog{Piece::Dialog, {}, r->firstLine, r->lastLine};
            r->WriteDialog(dialog.lines);
            pieces.push_back(std::move(dialog));
            Piece events{Piece::Dialog, {}, r->firstEventsLine, r->lastEventsLine};
            // A read dialog's new events block follows the dialog.
            if (r->lastLine >= 0)
                events.before = r->lastLine + 1;
            r->WriteEvents(events.lines);
            if (!events.lines.empty() || events.first >= 0)
                pieces.push_back(std::move(events));
        }
    AddMenuSymbols();
    for (const auto &s : m_symbols)
        pieces.push_back({Piece::Symbol, {{DefineLine(s), s.line}}, s.line, s.line});
    for (const auto &r : m_slots)
        if (r && r->kind == ResKind::Menu && r->menu) {
            Piece p{Piece::Menu, {}, r->menu->firstLine, r->menu->lastLine, r->writesFromItems()};
            if (p.first >= 0 && !p.rewritten)
                for (int i = p.first; i <= p.last; ++i)
                    p.lines.push_back({m_lines[size_t(i)], i, true});
            else
                r->WriteMenu(p.lines);
            pieces.push_back(std::move(p));
        }

    const int n = int(m_lines.size());
    // A block read inside another (as the reading found them) is written with that one, and
    // so is a DEFINE inside a block.
    std::vector<Piece *> read;
    // The lines of every block of the file as it is now: any other line read in a block was a
    // block's that is gone.
    std::vector<bool> present(size_t(n), false);
    for (auto &p : pieces)
        if (p.first >= 0) {
            read.push_back(&p);
            for (int i = p.first; i <= p.last && i < n; ++i)
                present[size_t(i)] = true;
        }
    std::stable_sort(read.begin(), read.end(), [](const Piece *a, const Piece *b) { return a->first < b->first; });
    std::vector<int> startsAt(size_t(n), -1);
    int covered = -1;
    for (Piece *p : read) {
        const bool inside = p->kind == Piece::Symbol ? m_readAsKnown && !m_readAs.count(p->first) : p->first <= covered;
        if (inside || p->last >= n) {
            p->lines.clear();
            p->first = -1;
            continue;
        }
        startsAt[size_t(p->first)] = int(p - pieces.data());
        covered = std::max(covered, p->last);
    }
    // New blocks go where the writer would put them among the read ones: dialogs after the
    // last dialog read, symbols after the last DEFINE before the menus, menus after the last.
    auto lastOf = [&](Piece::Kind kind, int before) {
        int line = -1;
        for (const auto &p : pieces)
            if (p.kind == kind && p.first >= 0 && p.first < before)
                line = std::max(line, p.last);
        return line;
    };
    auto firstRead = [&](bool menusOnly) {
        int line = n;
        for (const auto &p : pieces)
            if (p.first >= 0 && (p.kind == Piece::Menu || !menusOnly))
                line = std::min(line, p.first);
        return line;
    };
    const int firstMenu = firstRead(true);
    int dialogsAt = lastOf(Piece::Dialog, n) + 1;
    if (dialogsAt == 0)
        dialogsAt = firstRead(false);
    int symbolsAt = lastOf(Piece::Symbol, firstMenu) + 1;
    const bool symbolsRead = symbolsAt > 0;
    if (!symbolsRead)
        symbolsAt = firstMenu;
    int menusAt = lastOf(Piece::Menu, n) + 1;
    if (menusAt == 0)
        menusAt = n;

    std::map<int, std::vector<const Piece *>> fresh;
    for (const auto &p : pieces)
        if (p.first < 0 && !p.lines.empty())
            fresh[p.before >= 0                  ? p.before
                  : p.kind == Piece::Dialog ? dialogsAt
                  : p.kind == Piece::Symbol ? symbolsAt
                                            : menusAt]
                .push_back(&p);

    Merger merger(m_text, m_spans, m_lines, m_eol, m_readAsKnown ? &m_readAs : nullptr);
    bool symbolsStarted = symbolsRead;
    auto insertNew = [&](int at) {
        auto here = fresh.find(at);
        if (here == fresh.end())
            return;
        for (const Piece *p : here->second) {
            if (p->kind == Piece::Symbol && !symbolsStarted && !merger.out.empty()) {
                merger.fresh(""); // a blank line before the first DEFINE, as the writer parts them
                symbolsStarted = true;
            }
            merger.piece(*p);
        }
    };
    for (int k = 0;;) {
        insertNew(k);
        if (k >= n)
            break;
        if (startsAt[size_t(k)] >= 0) {
            const Piece &p = pieces[size_t(startsAt[size_t(k)])];
            merger.piece(p);
            k = p.last + 1;
        } else {
            if (!m_inBlock[size_t(k)] || present[size_t(k)])
                merger.original(k); // a line no reader took, or one of a block read inside another
            ++k;
        }
    }
    merger.trailer();
    return std::move(merger.out);
}

} // namespace designer
