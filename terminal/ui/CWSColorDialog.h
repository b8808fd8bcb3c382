// The terminal colour dialog: the background colour (a rotation of the palette), palette or
// attribute colours, and 48 swatches the user drags onto characters of the terminal view (the
// left button sets their foreground, the right button their background). Every change shows
// at once; Cancel puts back the tables and the colour mode the dialog found.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <functional>
#include <optional>

#include "terminal/TerminalColors.h"

class QCheckBox;
class QComboBox;

namespace terminal::ui {

class COrvexwsView;

// Rotation k of the standard palette: entry i (0-7) shows colour number (i + k) mod 8, entry
// 8 + i its bright form.
ColorTable PaletteRotation(int k);
// The rotation the palette is, if any.
std::optional<int> FindPaletteRotation(const ColorTable &palette);

// The 48 basic colours of the swatches.
extern const std::array<COLORREF, 48> kSwatchColours;

class CColorButton : public QPushButton {
public:
    CColorButton(COLORREF colour, QWidget *parent);
    COLORREF colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    COrvexwsView *viewAt(QPoint global) const;

    COLORREF m_colour;
    bool m_dragging = false;
    bool m_background = false;
};

class CWSColorDialog : public QDialog {
public:
    // The dialog works on the view's tables (the process tables the profile fills). The colour
    // mode is the application's pair of bits (attribute colours when set): read at
    // opening and written through setAttributeMode.
    CWSColorDialog(COrvexwsView &view, bool attributeMode, std::function<void(bool)> setAttributeMode,
                   QWidget *parent = nullptr);

    // Choosing colour s in the combo: the palette rotates so the current background shows s.
    void chooseBackground(int s);
    void setAttributeColours(bool on);
    void reject() override;

private:
    int currentBackground() const;

    COrvexwsView &m_view;
    std::function<void(bool)> m_setAttributeMode;
    TerminalColorTables m_original;
    bool m_originalMode;
    QComboBox *m_combo;
    QCheckBox *m_check;
};

} // namespace terminal::ui
