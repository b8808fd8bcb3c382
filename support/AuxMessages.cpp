// Message comparison; see AuxMessages.h.
#include "support/AuxMessages.h"

bool SameMsgs(const platform::Message &a, const platform::Message &b)
{
    return a.target == b.target && a.id == b.id && a.wParam == b.wParam && a.lParam == b.lParam;
}
