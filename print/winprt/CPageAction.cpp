// Page actions; see CPageAction.h.
#include "print/winprt/CPageAction.h"

namespace print::winprt {

bool CPageAction::PlaysOn(int page) const
{
    if (!IsValid())
        return false;
    const PageCondition &c = *m_condition;
    if (c.lastPage && page > c.lastPage)
        return false;
    if (c.firstPage && page < c.firstPage)
        return false;
    // The first page of the range plays whatever its parity flag says. With firstPage 3 and only
    // kEvenPages set, pages 3, 4, 6 and so on play, but not 5.
    if (c.firstPage && page == c.firstPage)
        return true;
    return page % 2 ? (c.flags & PageCondition::kOddPages) != 0 : (c.flags & PageCondition::kEvenPages) != 0;
}

bool CPageAction::ExpiresOn(int page) const
{
    return !IsValid() || (m_condition->lastPage && m_condition->lastPage < page);
}

} // namespace print::winprt
