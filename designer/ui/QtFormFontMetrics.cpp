// Measuring form fonts.
#include "designer/ui/QtFormFontMetrics.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>

#include "terminal/LogFont.h"
#include "terminal/ui/FontNames.h"

namespace designer::ui {

// Gives none when Qt would draw with another family, so callers choose their own fallback instead
// of measuring the wrong font.
std::optional<QFont> QtFormFontMetrics::FormFont(const std::string &face, int32_t height)
{
    terminal::LogFont lf;
    lf.face = face;
    lf.height = height;
    QFont font = terminal::ui::qtFont(lf);
    font.setStyleHint(QFont::SansSerif);
    // A face Qt replaces by another is not the form's font.
    if (QFontInfo(font).family().compare(terminal::ui::installedFamily(face), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return font;
}

// The default face may be missing as well, and then the application's font stands in, so there is
// a font in either case.
QFont QtFormFontMetrics::SystemFont()
{
    return FormFont(std::string(kNewFormFace), kNewFormFontHeight).value_or(QApplication::font());
}

BaseUnits QtFormFontMetrics::UnitsOf(const QFont &font)
{
    const QFontMetrics m(font);
    int x = m.averageCharWidth();
    if (!QFontInfo(font).fixedPitch()) {
        static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        // The 52 letters are divided by 26 and then halved with 1 added, which rounds the average
        // to the nearest whole number. A width of 338 gives 13, then 14 / 2 = 7, where the plain
        // average is 6.5.
        x = (m.horizontalAdvance(letters) / 26 + 1) / 2;
    }
    // Neither unit is less than 1, even for a font that measures as zero.
    return {std::max(x, 1), std::max(m.height(), 1)};
}

QFont QtFormFontMetrics::ShownFont(const FormEditState &state)
{
    if (state.fontMeasured)
        if (auto font = FormFont(state.faceName, state.fontHeight))
            return *font;
    return SystemFont();
}

TextMeasure QtFormFontMetrics::TextMeasureOf(const FormEditState &state)
{
    const QFontMetrics m(ShownFont(state));
    TextMeasure measure;
    // One line of text is as wide wrapped as unwrapped; line breaks of the text itself count.
    measure.textWidth = [m](std::string_view text, bool) {
        if (text.empty())
            return 0;
        const QString s = QString::fromUtf8(text.data(), int(text.size()));
        // No word wrap is asked for, so only the text's own line breaks split it and the result is
        // the width of the widest line.
        return m.boundingRect(QRect(0, 0, 10000, 10000), Qt::TextExpandTabs, s).width();
    };
    measure.baseX = state.units.x;
    measure.defaultPushWidth = state.DefaultSize(kCodePush, QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent)).right;
    return measure;
}

BaseUnits QtFormFontMetrics::System() const { return UnitsOf(SystemFont()); }

std::optional<BaseUnits> QtFormFontMetrics::Measure(const std::string &face, int32_t height) const
{
    // A missing face is passed on as none, while System falls back to another font.
    auto font = FormFont(face, height);
    return font ? std::optional(UnitsOf(*font)) : std::nullopt;
}

int QtFormFontMetrics::ScrollBarExtent() const
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

} // namespace designer::ui
