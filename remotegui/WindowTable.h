// The executor's window table: the host's window numbers and the objects behind them. Slot 0
// is the terminal view's object, borrowed from the view; every other object is owned here.
// The table has no fixed size: it starts with 255 slots and grows by 10.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "terminal/CWMObj.h"

namespace remotegui {

class WindowTable {
public:
    static constexpr size_t kInitialSlots = 255, kGrowBy = 10;
    // The deepest nesting of windows taken: the widgets below are made, shown and destroyed
    // recursively, and no form nests that deep.
    static constexpr size_t kMaxDepth = 256;
    // The highest number the host's 16-bit window fields can name.
    static constexpr int32_t kMaxNumber = 0xFFFF;

    // view: window 0, or none.
    explicit WindowTable(terminal::CWMObj *view);
    ~WindowTable();
    WindowTable(const WindowTable &) = delete;
    WindowTable &operator=(const WindowTable &) = delete;

    // The object of a number, none for a negative or free one.
    terminal::CWMObj *Find(int32_t number) const;
    // Puts an object into a free slot (the table grows as needed); false when the slot is taken.
    bool Insert(int32_t number, std::unique_ptr<terminal::CWMObj> obj);
    // Takes the object out of its slot; the view's object is only forgotten (none is returned).
    std::unique_ptr<terminal::CWMObj> Remove(int32_t number);
    // The lowest free number from 1 on, else one above the highest number in use.
    int32_t FindFirstFree() const;
    int32_t highest() const { return m_highest; }
    size_t slotCount() const { return m_slots.size(); }
    bool IsView(const terminal::CWMObj *obj) const { return obj && obj == m_view; }
    terminal::CWMObj *view() const { return m_view; }
    // Forgets the view (the host's windows outlive it in the table no longer).
    void ForgetView();
    // The number of objects in the table, the view's included.
    size_t count() const;
    // Whether number is obj's own or one of its fathers', up the table to the view. A chain
    // longer than the table can hold has come back on itself and ends the walk.
    bool IsInFatherChain(int32_t number, const terminal::CWMObj *obj) const;
    // How deep obj lies: 1 under the view, 0 for the view itself.
    size_t Depth(const terminal::CWMObj *obj) const;

private:
    void LowerHighest();

    terminal::CWMObj *m_view;
    std::vector<std::unique_ptr<terminal::CWMObj>> m_slots;
    int32_t m_highest = 0;
    // No number from 1 up to below it is free: the search for a free one starts there, so
    // that a host making window after window does not walk all of them each time.
    mutable int32_t m_freeFrom = 1;
};

} // namespace remotegui
