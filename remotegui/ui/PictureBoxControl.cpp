/*
 * Carries out picture requests on the picture box: loading a file, and drawing or transforming
 * through the PictSurface that Draw hands to a callback. Both methods report an int status.
 */
#include "remotegui/ui/PictureBoxControl.h"

namespace remotegui::ui {

std::optional<int> PictureBoxControl::loadPicture(const std::filesystem::path &file, int)
{
    std::string error;
    // The error text is dropped; the caller learns only 0 or -1.
    return LoadPicture(file, error) ? 0 : -1;
}

std::optional<int> PictureBoxControl::drawPicture(const PictureDrawing &d)
{
    using Op = PictureDrawing::Op;
    // Only Rotate replaces this 0, so the other operations report success whatever they drew.
    int result = 0;
    Draw([&](PictSurface &s) {
        switch (d.op) {
        case Op::Point: s.DrawPoint(d.x1, d.y1, FromColorRef(d.pen), d.mode); break;
        case Op::Line: s.DrawLine(d.x1, d.y1, d.x2, d.y2, d.width, FromColorRef(d.pen), d.pattern, d.mode); break;
        case Op::Shape:
            s.DrawShape(d.shape, d.x1, d.y1, d.x2, d.y2, d.width, FromColorRef(d.pen), d.pattern, d.fillStyle,
                        FromColorRef(d.fill), d.mode);
            break;
        case Op::Flip: s.FlipVertical(); break;
        case Op::Mirror: s.FlipHorizontal(); break;
        case Op::Rotate: result = s.DrawPicture(d.degrees); break;
        case Op::Inverse: s.InvertPicture(); break;
        case Op::Arc:
            // QRect built from two points includes both corners: (0,0) to (9,9) is 10 pixels wide.
            s.DrawArc(QRect(QPoint(d.x1, d.y1), QPoint(d.x2, d.y2)), QPoint(d.x3, d.y3), QPoint(d.x4, d.y4), d.width,
                      FromColorRef(d.pen), d.pattern, d.mode);
            break;
        }
    });
    return result;
}

} // namespace remotegui::ui
