// The desktop's pointer for a host mouse pointer.
#pragma once

#include <QCursor>

#include "terminal/CWMObj.h"

namespace remotegui::ui {

// Maps shape by shape; Arrow, and a value outside the enumeration, leave the switch and get the
// plain arrow.
inline Qt::CursorShape CursorOf(terminal::PointerShape shape)
{
    using terminal::PointerShape;
    switch (shape) {
    case PointerShape::Cross: return Qt::CrossCursor;
    case PointerShape::IBeam: return Qt::IBeamCursor;
    case PointerShape::Hand: return Qt::PointingHandCursor;
    case PointerShape::SizeAll: return Qt::SizeAllCursor;
    // Qt names diagonals by their slash: BDiag is "/", from north-east to south-west, and FDiag is
    // "\".
    case PointerShape::SizeNeSw: return Qt::SizeBDiagCursor;
    case PointerShape::SizeNS: return Qt::SizeVerCursor;
    case PointerShape::SizeNwSe: return Qt::SizeFDiagCursor;
    case PointerShape::SizeWE: return Qt::SizeHorCursor;
    case PointerShape::UpArrow: return Qt::UpArrowCursor;
    // Qt's BusyCursor still lets the user work, so it serves AppStarting, and Busy takes
    // WaitCursor.
    case PointerShape::Busy: return Qt::WaitCursor;
    case PointerShape::NoDrop: return Qt::ForbiddenCursor;
    case PointerShape::AppStarting: return Qt::BusyCursor;
    case PointerShape::Help: return Qt::WhatsThisCursor;
    case PointerShape::Hidden: return Qt::BlankCursor;
    case PointerShape::Arrow: break;
    }
    return Qt::ArrowCursor;
}

} // namespace remotegui::ui
