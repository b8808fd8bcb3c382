// The band along one edge of a dialog or host form: a plain or two-colour gradient fill with
// a title, a caption of several lines drawn character by character, an optional icon, and a
// one-pixel line on the side that faces the content.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace app::ui {

namespace banner {
inline constexpr int kLeft = 1, kTop = 2, kRight = 4, kBottom = 8;
inline constexpr int kPlain = 1, kGradient = 2, kPattern = 4;
inline constexpr int kExtent = 50, kOuterMargin = 5, kEndMargin = 3, kTextGap = 4, kCaptionOffset = 10;
} // namespace banner

// Where each caption character goes, along the text (x) and across it (line), for a caption
// that starts at along = start and may run to limit; CR is skipped, LF and a character that
// would pass the limit start a new line (the last character never breaks).
struct CaptionGlyph {
    char c;
    int along;
    int line;
};
std::vector<CaptionGlyph> LayoutBannerCaption(std::string_view caption, const std::function<int(unsigned char)> &width,
                                              int start, int limit);

class CJXSideBannerWnd : public QWidget {
public:
    CJXSideBannerWnd();

    // Grows the window by the extent on that side, moves its direct children aside (left and
    // top banners) and places the banner along the side. False for a null window.
    bool Attach(QWidget *window, int side, int controlId = 65520);

    void SetTitle(const std::string &text);
    void SetCaption(const std::string &text);
    void SetFillStyle(int style);
    bool SetIcon(const QPixmap &icon, int placement);
    void SetTitleFont(const QFont &font);
    QFont GetTitleFont() const { return m_titleFont; }
    void SetCaptionFont(const QFont &font);
    QFont GetCaptionFont() const { return m_captionFont; }
    int GetSide() const { return m_side; }
    // Places the banner along its side of the attached window's client area.
    void UpdatePosition();
    // The one side that counts: the first of left, right, top, bottom that is set.
    int effectiveSide() const;

    // Callers set these directly; a change shows at the next paint.
    QColor m_fillColor1 = QColor(0xFF, 0xFF, 0xFF);
    QColor m_fillColor2 = QColor(0x80, 0x80, 0xC0);
    QColor m_edgeColor = Qt::black, m_titleColor = Qt::black, m_captionColor = Qt::black;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawBackground(QPainter &painter, const QRect &rect);
    void drawEdgeLine(QPainter &painter, const QRect &rect);
    void drawTitleAndCaption(QPainter &painter, QRect rect);
    // Draws the icon where its placement says and takes its room from the text's rectangle.
    void drawBannerIcon(QPainter &painter, QRect &rect);
    void shiftChildren(int by);

    QWidget *m_attached = nullptr;
    int m_extent = banner::kExtent;
    int m_side = 0;
    int m_fillStyle = banner::kGradient;
    int m_iconPlacement = 2;
    std::string m_title = "This is the sample title";
    std::string m_caption = "This is the sample caption...";
    QPixmap m_icon;
    QFont m_titleFont, m_captionFont;
};

} // namespace app::ui
