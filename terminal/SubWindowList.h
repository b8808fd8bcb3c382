// The image, video and text sub-windows the host opens on a terminal window, each known by the
// host's number. The windows themselves are drawn by other layers; a list owns them.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace terminal {

class SubWindow {
public:
    explicit SubWindow(int number) : m_number(number) {}
    virtual ~SubWindow() = default;
    int number() const { return m_number; }

private:
    int m_number;
};

class SubWindowList {
public:
    SubWindow *find(int number) const
    {
        auto at = std::find_if(m_windows.begin(), m_windows.end(),
                               [&](const auto &w) { return w->number() == number; });
        return at == m_windows.end() ? nullptr : at->get();
    }
    // Adds a window; one with the same number is closed first.
    SubWindow *add(std::unique_ptr<SubWindow> window)
    {
        close(window->number());
        m_windows.push_back(std::move(window));
        return m_windows.back().get();
    }
    void close(int number)
    {
        std::erase_if(m_windows, [&](const auto &w) { return w->number() == number; });
    }
    void closeAll() { m_windows.clear(); }
    size_t size() const { return m_windows.size(); }

private:
    std::vector<std::unique_ptr<SubWindow>> m_windows;
};

} // namespace terminal
