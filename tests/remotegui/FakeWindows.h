// Host windows without widgets for the executor's window tests: each remembers where it was
// placed, its text and colours, and whether it is shown; a form knows the controls in it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "remotegui/HostWindows.h"

namespace remotegui::test {

// Keeps window state in memory and tracks which windows still exist. FakeWindows::Create notes the
// request, builds a FakeWindow and gives ownership to the caller, keeping a raw pointer in alive;
// the window's destructor takes that pointer out again. A test can therefore reach a window
// through alive and see from it that the executor has destroyed one. The FakeWindows object must
// outlive its windows, because they point back at its list.
struct FakeWindow final : HostWindow {
    terminal::WindowKind windowKind = terminal::WindowKind::Other;
    terminal::CellRect placed{};
    terminal::CellRect screenOrigin{}; // where the parent puts the window on the screen
    // Not owned: screenRect() reads through it, so the parent must still exist when a child is
    // asked for its place.
    FakeWindow *parent = nullptr;
    std::string title;
    bool shown = true, enabled = true, focused = false, border = false;
    int checked = 0;
    uint32_t textColour = 0;
    // Null for a window built without FakeWindows; the destructor then has no list to update.
    std::vector<FakeWindow *> *alive = nullptr;

    ~FakeWindow() override
    {
        if (alive)
            std::erase(*alive, this);
    }
    terminal::WindowKind kind() const override { return windowKind; }
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on) override { enabled = on; }
    void show(bool on) override { shown = on; }
    // The assignment also supplies the result, true. Other windows keep their own flag, so several
    // can report focus at once.
    bool setFocus() override { return focused = true; }
    bool hasFocus() const override { return focused; }
    std::string text() const override { return title; }
    // Shifts placed by the direct parent's left and top. A child at {10, 20, 60, 40} in a parent
    // placed at 100, 50 gives {110, 70, 160, 90}.
    std::optional<terminal::CellRect> screenRect() const override
    {
        const int x = parent ? parent->placed.left : 0, y = parent ? parent->placed.top : 0;
        return terminal::CellRect{placed.left + x, placed.top + y, placed.right + x, placed.bottom + y};
    }
    // Keeps the size: {10, 20, 60, 40} moved to 0, 5 becomes {0, 5, 50, 25}. The new rectangle is
    // complete before it replaces the old one it is computed from.
    void move(int x, int y) override { placed = {x, y, x + placed.right - placed.left, y + placed.bottom - placed.top}; }
    void place(const terminal::CellRect &p) override { placed = p; }
    int checkState() const override { return checked; }
    void setChecked(bool on) override { checked = on; }
    void setText(const std::string &ansi) override { title = ansi; }
    bool setTextColor(uint32_t c) override { return textColour = c, true; }
    void setBorder(bool on) override { border = on; }
    void setScrollBars(uint16_t, uint16_t, uint16_t, uint16_t) override {}
    std::optional<std::pair<int, int>> caretAt; // a text box's caret
    std::optional<std::pair<int, int>> caret() const override { return caretAt; }
};

struct FakeWindows final : HostWindows {
    terminal::CWMObj view{0, terminal::wCLASS_GENERIC, nullptr, 0};
    std::vector<FakeWindow *> alive;
    std::vector<CreateRequest> requests;
    std::string editorProgram, editorTitle, mainTitle = "DEMOHOST \"quoted\" title";
    // Checked in Create but not in HasCreator, so a refused type can still be announced as
    // available and then fail.
    int refuse = -1; // a type whose creator fails

    terminal::CWMObj *TerminalView() override { return &view; }
    std::pair<int, int> ViewCell() const override { return {8, 16}; }
    std::pair<int, int> WorkArea() const override { return {1024, 768}; }
    // Create does not ask this list; it builds a window for any type other than refuse.
    bool HasCreator(int32_t type) const override
    {
        using namespace terminal;
        return type == wCLASS_FORM || type == wCLASS_BUTTON || type == wCLASS_CHECK || type == wCLASS_OPTION ||
               type == wCLASS_FRAME || type == wCLASS_LABEL || type == wCLASS_TEXT_BOX || type == wCLASS_PROGRESS;
    }
    std::unique_ptr<HostWindow> Create(const CreateRequest &r) override
    {
        // Noted before the refusal, so a failed creation is visible to the test too.
        requests.push_back(r);
        if (r.type == refuse)
            return nullptr;
        auto w = std::make_unique<FakeWindow>();
        // Types without a kind of their own here, check boxes and labels among them, become Other.
        w->windowKind = r.type == terminal::wCLASS_FORM ? terminal::WindowKind::Dialog
                        : r.type == terminal::wCLASS_OPTION ? terminal::WindowKind::RadioButton
                        : r.type == terminal::wCLASS_BUTTON ? terminal::WindowKind::PushButton
                                                            : terminal::WindowKind::Other;
        w->placed = r.pixels;
        // Null when there is no parent or it is not a FakeWindow; screenRect() then returns placed
        // unshifted.
        w->parent = dynamic_cast<FakeWindow *>(r.parent);
        // Goes with the entry added next: without this pointer the destructor would leave a
        // dangling one in the list.
        w->alive = &alive;
        alive.push_back(w.get());
        return w;
    }
    std::vector<MessageBoxRequest> boxes;
    bool boxesAvailable = false;
    int32_t boxAnswer = 1; // OK
    std::optional<int32_t> ShowMessageBox(const MessageBoxRequest &r) override
    {
        // Unlike a refused Create, an unavailable box leaves no record.
        if (!boxesAvailable)
            return std::nullopt;
        boxes.push_back(r);
        return boxAnswer;
    }
    // Empty until CreateMessageBox succeeds, and calling it then throws std::bad_function_call.
    // Each further modeless box replaces it, and it stays set after the box's window is gone.
    std::function<void(int)> pressModeless; // presses a button of the last modeless box
    std::unique_ptr<HostWindow> CreateMessageBox(const MessageBoxRequest &r, terminal::CWMObj &,
                                                 std::function<void(int)> pressed) override
    {
        if (!boxesAvailable)
            return nullptr;
        // Modal and modeless requests share this list, in the order they came.
        boxes.push_back(r);
        pressModeless = std::move(pressed);
        auto w = std::make_unique<FakeWindow>();
        w->windowKind = terminal::WindowKind::MessageBox;
        w->alive = &alive;
        alive.push_back(w.get());
        return w;
    }
    std::string MainWindowTitle() const override { return mainTitle; }
    int OpenEditor(std::string_view program, std::string_view title) override
    {
        editorProgram = program;
        editorTitle = title;
        return 0;
    }
};

} // namespace remotegui::test
