/*
 * Keeps window objects under their numbers, owning all but the view's, which is only borrowed.
 * Insert, Remove and FindFirstFree share two marks, the highest number in use and a lower bound
 * for the free ones, which must stay in step with the slots. The walks up the fathers go by parent
 * number through Find, so a father missing from the table ends them.
 */
#include "remotegui/WindowTable.h"

#include <algorithm>

namespace remotegui {

WindowTable::WindowTable(terminal::CWMObj *view) : m_view(view), m_slots(kInitialSlots) {}

WindowTable::~WindowTable()
{
    // Children first: an object's destructor unlinks it from a parent that must still exist.
    for (size_t i = m_slots.size(); i-- > 0;)
        m_slots[i].reset();
}

terminal::CWMObj *WindowTable::Find(int32_t number) const
{
    if (number < 0)
        return nullptr;
    // Once the view is forgotten, 0 falls through to slot 0, which Insert never fills, so the
    // result is null.
    if (number == 0 && m_view)
        return m_view;
    return size_t(number) < m_slots.size() ? m_slots[size_t(number)].get() : nullptr;
}

bool WindowTable::Insert(int32_t number, std::unique_ptr<terminal::CWMObj> obj)
{
    if (number <= 0 || Find(number) || !obj)
        return false;
    // Rounds up to a multiple of ten that holds the number: 255 gives (25 + 1) * 10 = 260 slots.
    if (size_t(number) >= m_slots.size())
        m_slots.resize((size_t(number) / kGrowBy + 1) * kGrowBy);
    m_slots[size_t(number)] = std::move(obj);
    m_highest = std::max(m_highest, number);
    return true;
}

std::unique_ptr<terminal::CWMObj> WindowTable::Remove(int32_t number)
{
    std::unique_ptr<terminal::CWMObj> taken;
    if (number == 0)
        m_view = nullptr;
    else if (number > 0 && size_t(number) < m_slots.size())
        taken = std::move(m_slots[size_t(number)]);
    // Without this a freed number below the mark would not be found again: with the mark at 8,
    // removing 3 sets it to 3.
    if (taken)
        m_freeFrom = std::min(m_freeFrom, number);
    if (number == m_highest)
        LowerHighest();
    return taken;
}

void WindowTable::ForgetView() { m_view = nullptr; }

void WindowTable::LowerHighest()
{
    while (m_highest > 0 && !Find(m_highest))
        --m_highest;
}

int32_t WindowTable::FindFirstFree() const
{
    // Number 0 is the terminal view's, also while the view is gone.
    while (m_freeFrom <= m_highest && Find(m_freeFrom))
        ++m_freeFrom;
    return m_freeFrom;
}

size_t WindowTable::count() const
{
    size_t n = m_view ? 1 : 0;
    for (size_t i = 1; i < m_slots.size(); ++i)
        n += m_slots[i] ? 1 : 0;
    return n;
}

namespace {
// Calls step for obj and each father up to the view; step returns true to stop there.
template <class Step> void walkFathers(const WindowTable &table, const terminal::CWMObj *obj, size_t limit, Step step)
{
    // The limit ends a walk whose parent numbers form a loop.
    for (size_t steps = 0; obj && steps <= limit; ++steps) {
        if (step(*obj) || obj->windowNumber() == 0)
            return;
        obj = table.Find(obj->GetParentNumber());
    }
}
} // namespace

bool WindowTable::IsInFatherChain(int32_t number, const terminal::CWMObj *obj) const
{
    bool found = false;
    walkFathers(*this, obj, m_slots.size(), [&](const terminal::CWMObj &o) { return found = o.windowNumber() == number; });
    return found;
}

size_t WindowTable::Depth(const terminal::CWMObj *obj) const
{
    size_t depth = 0;
    // Never stops the walk early, and leaves the view uncounted: window 7 in form 3 under the view
    // has depth 2.
    walkFathers(*this, obj, m_slots.size(), [&](const terminal::CWMObj &o) {
        depth += o.windowNumber() != 0;
        return false;
    });
    return depth;
}

} // namespace remotegui
