// Word wrap: a line that runs past the right edge of its rectangle is split at a blank (a word
// longer than the line between characters), the part that fits is written with the line's
// alignment, and the rest becomes the next line. Forward wrapping fills the line word by word
// from its start; reverse wrapping takes words off its end until it fits. Each pass writes at
// least one character, so a rectangle narrower than one character gets one per line.
#include <algorithm>

#include "terminal/CTextFormatter.h"

namespace terminal {

namespace {
constexpr char kBlank = ' ';

size_t leadingBlanks(std::string_view s)
{
    const size_t n = s.find_first_not_of(kBlank);
    return n == std::string_view::npos ? s.size() : n;
}
} // namespace

TextExtent CTextFormatter::GetLineExtent(FormatDevice *dc, bool trimFirst)
{
    TextExtent extent;
    m_line.breakCount = 0;
    size_t remaining = m_line.currLine.size();
    if (!dc)
        return extent;
    for (const auto &runPtr : m_line.runs) {
        if (remaining == 0)
            break;
        CFText &run = *runPtr;
        if (run.text().empty())
            continue;
        if (trimFirst) {
            trimFirst = false;
            const size_t blanks = leadingBlanks(run.text());
            if (blanks) {
                run.RemoveLeft(*dc, blanks);
                // The line is the runs' text: it loses the same blanks.
                const size_t inLine = std::min(blanks, leadingBlanks(m_line.currLine));
                m_line.currLine.erase(0, inLine);
                remaining = m_line.currLine.size();
                if (run.text().empty())
                    continue;
            }
        }
        if (remaining < run.text().size()) {
            const std::string_view part = std::string_view(run.text()).substr(0, remaining);
            const RunMeasure m = run.Measure(*dc, part);
            extent.width += m.size.width;
            extent.height = std::max(extent.height, m.size.height);
            m_line.breakCount += CountBlanks(part);
            remaining = 0;
        } else {
            extent.width += run.size().width;
            extent.height = std::max(extent.height, run.size().height);
            m_line.breakCount += run.blanks();
            remaining -= run.text().size();
        }
    }
    return extent;
}

bool CTextFormatter::TakeWord(char separator)
{
    m_separatorFound = false;
    std::string &pending = m_line.pending;
    if (pending.empty())
        return false;
    const size_t lead = leadingBlanks(pending);
    m_line.currLine.append(pending, 0, lead);
    pending.erase(0, lead);
    const size_t c = pending.find(separator);
    if (c != std::string::npos) {
        m_separatorFound = true;
        const size_t n = std::min(c, pending.size() - 1);
        m_line.currLine.append(pending, 0, n);
        pending.erase(0, n);
        return true;
    }
    if (pending.empty())
        return false; // trailing blanks never end a line
    if (m_line.currLine.find(separator) == std::string::npos) {
        // One word longer than the line: it goes a character at a time.
        m_line.currLine.push_back(pending.front());
        pending.erase(0, 1);
        return true;
    }
    // The last word, whole: either the line fits after all, or the word is carried.
    m_line.currLine += pending;
    pending.clear();
    return true;
}

void CTextFormatter::measureCarriedLine(FormatDevice &dc)
{
    m_line.lineExtent = GetLineExtent(&dc, true);
    m_line.lineHeight = m_line.lineExtent.height;
    m_line.CurrX = (m_pClipRect ? m_pClipRect->bounds.left : 0) + m_line.X + m_line.lineExtent.width;
}

bool CTextFormatter::RemoveLastWord(char separator)
{
    std::string &line = m_line.currLine;
    if (line.empty())
        return false;
    // The separator goes with the word; without one the last character goes.
    const size_t at = separator ? line.rfind(separator) : std::string::npos;
    const size_t cut = at == std::string::npos ? line.size() - 1 : at;
    m_line.wrapped.insert(0, line, cut);
    line.erase(cut);
    return true;
}

int CTextFormatter::WrapLine(FormatDevice *dc) { return m_newWrap ? ForwardWrap(dc) : ReverseWrap(dc); }

int CTextFormatter::ReverseWrap(FormatDevice *dc)
{
    for (;;) {
        CPrtRect *rect = usableRect(dc);
        if (!rect || !dc)
            return 0;
        const int left = rect->bounds.left + m_line.X;
        m_line.lineExtent = {};
        bool fits = false;
        // One character stays whatever its width, as a forward pass writes at least one.
        while (m_line.currLine.size() > 1 && RemoveLastWord(kBlank)) {
            const TextExtent e = GetLineExtent(dc, false);
            if (left + e.width <= rect->bounds.right) {
                m_line.lineExtent = e;
                m_line.lineHeight = e.height;
                fits = true;
                break;
            }
        }
        if (!fits) {
            m_line.lineExtent = GetLineExtent(dc, false);
            m_line.lineHeight = m_line.lineExtent.height;
        }
        const int result = CommonWrap(dc);
        if (!m_pClipRect || m_pClipRect->bounds.width() >= m_line.X + GetLineExtent(dc, false).width)
            return result;
    }
}

int CTextFormatter::ForwardWrap(FormatDevice *dc)
{
    for (;;) {
        CPrtRect *rect = usableRect(dc);
        if (!rect || !dc)
            return 0;
        const int left = rect->bounds.left + m_line.X;
        m_line.pending = std::move(m_line.currLine);
        m_line.currLine.clear();
        m_line.lineExtent = {};
        std::string savedLine, savedRest;
        while (TakeWord(kBlank)) {
            const TextExtent e = GetLineExtent(dc, false);
            if (left + e.width > rect->bounds.right) {
                m_line.lineHeight = e.height;
                break;
            }
            if (!m_separatorFound && m_line.pending.empty()) {
                // Measured from its start, the whole line fits after all: it stays open.
                measureCarriedLine(*dc);
                return 0;
            }
            savedLine = m_line.currLine;
            savedRest = m_line.pending;
        }
        if (savedLine.empty()) {
            // Not even the first word fits: as many of its characters as fit, at least one.
            std::string whole = m_line.currLine + m_line.pending;
            size_t n = 1;
            for (; n < whole.size(); ++n) {
                m_line.currLine = whole.substr(0, n + 1);
                if (left + GetLineExtent(dc, false).width > rect->bounds.right)
                    break;
            }
            savedLine = whole.substr(0, n);
            savedRest = whole.substr(n);
        }
        m_line.pending.clear();
        m_line.currLine = std::move(savedLine);
        m_line.wrapped = std::move(savedRest);
        m_line.lineExtent = GetLineExtent(dc, false);
        m_line.lineHeight = m_line.lineExtent.height;
        const int result = CommonWrap(dc);
        if (!m_pClipRect || m_pClipRect->bounds.width() >= m_line.X + GetLineExtent(dc, false).width)
            return result;
    }
}

int CTextFormatter::CommonWrap(FormatDevice *dc)
{
    const int result = OutputLine(dc, false);
    if (m_output)
        m_output->OnNextRow();
    m_line.currLine = std::move(m_line.wrapped);
    m_line.wrapped.clear();
    m_line.currLine.erase(0, leadingBlanks(m_line.currLine));
    if (m_line.currLine.empty())
        deleteRuns();
    if (dc)
        measureCarriedLine(*dc);
    return result;
}

} // namespace terminal
