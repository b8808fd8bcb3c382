// The form fonts on this system: a Windows face name is looked up in the program's table of
// installed stand-ins ("MS Sans Serif" is Liberation Sans), and the dialog base units are
// measured on the font Qt really gives.
#pragma once

#include <QFont>

#include "designer/FormEditState.h"
#include "designer/LayoutCommands.h"

namespace designer::ui {

class QtFormFontMetrics : public FormFontMetrics {
public:
    BaseUnits System() const override;
    std::optional<BaseUnits> Measure(const std::string &face, int32_t height) const override;
    int ScrollBarExtent() const override;

    // The font of a face at a LOGFONT height, none when the system has not got the face.
    static std::optional<QFont> FormFont(const std::string &face, int32_t height);
    // The font of a form without a font of its own, which gives the system units.
    static QFont SystemFont();
    // The average character width and the height of a font, as dialog base units.
    static BaseUnits UnitsOf(const QFont &font);
    // The font a form is shown in: its own when the face is to be had, else the system's.
    static QFont ShownFont(const FormEditState &state);
    // Text widths in that font, for sizing controls to their text.
    static TextMeasure TextMeasureOf(const FormEditState &state);
};

} // namespace designer::ui
