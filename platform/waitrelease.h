// The left-button release the program sends itself when its wait state ends, so that a control
// pressed when the wait began lets go (its own release went to the wait window). Its buttons
// still hold the left one and every extra button, as no release of a pointing device does, so
// a window that reports the mouse to a host tells it from the user's.
#pragma once

#include <QtCore/qnamespace.h>

namespace platform {

inline constexpr Qt::MouseButtons kWaitEndReleaseButtons =
    Qt::MouseButtons(Qt::AllButtons) & ~Qt::MouseButtons(Qt::RightButton | Qt::MiddleButton);

inline bool IsWaitEndRelease(Qt::MouseButton button, Qt::MouseButtons buttons)
{
    return button == Qt::LeftButton && buttons == kWaitEndReleaseButtons;
}

} // namespace platform
