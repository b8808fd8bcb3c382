// The host's text box: one line (QLineEdit) or several (QPlainTextEdit), made again when the
// host's style word changes the kind, with password, read-only, case, length limit, Enter as
// Tab, F5 cutting from the caret to the end, and a browse button ("...", file or folder).
#pragma once

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include "remotegui/ui/HostControl.h"

class QLineEdit;
class QPlainTextEdit;

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

class CQuilledit : public QWidget, public HostControl {
public:
    // Style word bits.
    static constexpr uint16_t kMultiLine = 0x0001, kPassword = 0x0002, kAutoHScroll = 0x0004, kAutoVScroll = 0x0008,
                              kReadOnly = 0x0010, kEnterAsTab = 0x0020, kWhite = 0x0040, kUpperCase = 0x0080,
                              kLowerCase = 0x0100, kCalculator = 0x0400, kFileBrowse = 0x0800,
                              kFolderBrowse = 0x1000, kPlainBrowse = 0x2000;

    CQuilledit(QWidget *parent, bool multiLine);
    void SetOwnerObj(terminal::CWMObj *owner);

    QLineEdit *lineEdit() const { return m_line; }

    // HostControl.
    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::Edit; }
    QString controlText() const override;
    void setControlText(const QString &text) override;
    bool setTextColor(const QColor &c) override;
    bool setBackColor(const QColor &c) override;
    std::optional<int> setTextBoxStyle(uint16_t flags, int limit) override;
    QWidget *focusTarget() override;
    std::optional<std::pair<int, int>> caret() const override;
    bool setCaret(std::optional<int> column, std::optional<int> line) override;
    std::optional<int> browseKind() const override;
    bool setBrowseKind(int kind) override;
    bool setEditFont(const std::optional<terminal::LogFont> &font) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void MakeEditor(bool multiLine, bool wrap);
    void KeepWithinLimit(int position, int added);
    bool KeyPress(QKeyEvent &e);
    bool KeyRelease(QKeyEvent &e);
    void CutToEnd();
    void ApplyCase();
    void LayOut();

    terminal::CWMObj *m_owner = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QPointer<QToolButton> m_browse;
    uint16_t m_flags = 0;
    int m_limit = 0;
    bool m_writing = false; // the host's text going in
    bool m_enterAsTab = false;
    bool m_fixingCase = false;
    QColor m_textColour = Qt::black, m_backColour;
};

} // namespace remotegui::ui
