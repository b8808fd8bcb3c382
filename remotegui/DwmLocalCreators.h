// The form designer's test run on the executor: each creator makes one control of a form
// through the local commands (cwCreate, then its caption, label, status-line text and
// settings), as a host program would, but without a host.
#pragma once

#include "designer/LocalCreators.h"
#include "remotegui/LocalCommands.h"

namespace remotegui {

class DwmLocalCreators final : public designer::LocalCreators {
public:
    explicit DwmLocalCreators(CDwm &dwm);

    designer::CoordinateMode GetCoordinateMode() const override;
    void SetCoordinateMode(designer::CoordinateMode mode) override;

    // form: -1 a top-level form; ~n a top-level form placed (x, y) from window n, -1 centring
    // it; n >= 0 a form placed from window n and fathered by it (0: top-level).
    int LocalCreateForm(int form, int x, int y, int w, int h, const std::string &caption) override;
    int LocalCreateLabel(int form, int x, int y, int w, int h, const std::string &caption) override;
    int LocalCreateFrame(int form, int x, int y, int w, int h, const std::string &caption) override;
    int LocalCreateButton(int form, int x, int y, int w, int h, const std::string &caption,
                          const std::string &status) override;
    int LocalCreateCheck(int form, int x, int y, int w, int h, const std::string &caption,
                         const std::string &status, bool checked) override;
    int LocalCreateOption(int form, int x, int y, int w, int h, const std::string &caption,
                          const std::string &status, bool checked) override;
    int LocalCreateTextBox(int form, int x, int y, int w, int h, int labelX, const std::string &label,
                           const std::string &status, const std::string &text, uint32_t options,
                           int32_t value) override;
    int LocalCreateComboBox(int form, int x, int y, int w, int h, int labelX, const std::string &label,
                            const std::string &status) override;
    int LocalCreateListBox(int form, int x, int y, int w, int h, const std::string &label,
                           const std::string &status) override;
    int LocalCreateSpinButton(int form, int x, int y, int w, int h, int labelX, const std::string &label,
                              const std::string &status, const std::array<int32_t, 5> &settings) override;
    int LocalCreatePicture(int form, int x, int y, int w, int h, int frameKind, int option1, int option2,
                           const std::string &file) override;
    int LocalCreateImage(int form, int x, int y, int w, int h) override;
    int LocalCreateProgress(int form, int x, int y, int w, int h, int labelX, const std::string &label,
                            const std::string &status, int minimum, int maximum) override;
    int LocalCreateDateTime(int form, int x, int y, int w, int h, uint32_t flags,
                            const std::string &status) override;

    int LocalEnable(int window, uint32_t value) override;
    int LocalFocus(int window) override;
    int LocalRefresh(int window) override;
    int LocalSetFrame(int window, int a, int b, int c) override;
    int LocalLoadPicture(int window, const std::string &file, int option1, int option2) override;
    int LocalSetCaption(int window, int property, const std::string &text) override;
    int LocalSetProperty(int window, int property, int32_t value) override;
    int SetWindowFont(int window, const std::string &face, int height) override;
    int LocalSetMenu(int window, const MenuEntry &entry) override;
    int LocalSetContext(int window, const MenuEntry &entry) override;

    LocalCommands &commands() { return m_local; }

private:
    // cwCreate of a control at (x, y) of its form: the form's place is added, as the
    // screen-relative positions of cwCreate want.
    int32_t CreateIn(int form, int x, int y, int w, int h, int16_t type);
    int32_t CreateCheckable(int form, int x, int y, int w, int h, const std::string &caption,
                            const std::string &status, bool checked, int16_t type);
    void SetStatus(int32_t window, const std::string &status);
    // The label before a control, as wide as its text; the control's x when it was negative.
    int LabelFirst(int form, int labelX, int y, const std::string &label, int x);
    int SetMenuItem(uint16_t code, int window, const MenuEntry &entry);

    CDwm &m_dwm;
    LocalCommands m_local;
};

// The date/time format flags completed: of each pair of bits (n, n << 8) of which neither is
// set, the low one is set.
uint32_t CompleteDateTimeFlags(uint32_t flags);

} // namespace remotegui
