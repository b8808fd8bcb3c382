// A fake of the remote GUI's local creators that writes down every call, one line each, and
// hands out window numbers from 1 (a chosen call can fail).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "designer/LocalCreators.h"

namespace designer_test {

// Turns the designer's calls into lines of text that can be compared in order. Creators go through
// create, which alone hands out window numbers; the calls that change a window go straight to log
// and return 0, so they use no number and cannot be made to fail. Both append to calls, so
// creation and later changes stand in one sequence. The fields mode, failing and onCreate act from
// the next call on, so they must be set before the run they are meant for.
class RecordingGui : public designer::LocalCreators {
public:
    std::vector<std::string> calls;
    designer::CoordinateMode mode{8, 16};
    int next = 1;
    // Matches no call by default, because next counts upwards from 1.
    int failing = -1; // the call number whose creator fails
    std::function<void(const std::string &what)> onCreate; // told of every creator call

    // Reading the mode leaves no line in calls; only setting it does.
    designer::CoordinateMode GetCoordinateMode() const override { return mode; }
    void SetCoordinateMode(designer::CoordinateMode m) override
    {
        mode = m;
        log("mode " + std::to_string(m.x) + "," + std::to_string(m.y));
    }
    int create(const std::string &what)
    {
        // Told before the number is taken and the line written, so whatever the callback itself
        // records comes ahead of this creator's line.
        if (onCreate)
            onCreate(what);
        // The comparison uses the old value of next, and next - 1 is read after the increment: the
        // first call compares 1, then returns 2 - 1 = 1. With failing = 2 the second call gives -1
        // but still uses up its number, so the third gives 3.
        int n = next++ == failing ? -1 : next - 1;
        log(what + " -> " + std::to_string(n));
        return n;
    }
    // Parent, position and size: r(1, 10, 20, 30, 40) gives "1 10,20 30x40".
    static std::string r(int p, int x, int y, int w, int h)
    {
        return std::to_string(p) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
               std::to_string(w) + "x" + std::to_string(h);
    }
    int LocalCreateForm(int p, int x, int y, int w, int h, const std::string &c) override { return create("form " + r(p, x, y, w, h) + " " + c); }
    int LocalCreateLabel(int p, int x, int y, int w, int h, const std::string &c) override { return create("label " + r(p, x, y, w, h) + " " + c); }
    int LocalCreateFrame(int p, int x, int y, int w, int h, const std::string &c) override { return create("frame " + r(p, x, y, w, h) + " " + c); }
    int LocalCreateButton(int p, int x, int y, int w, int h, const std::string &c, const std::string &s) override { return create("button " + r(p, x, y, w, h) + " " + c + " [" + s + "]"); }
    // The checked state is written as 0 or 1.
    int LocalCreateCheck(int p, int x, int y, int w, int h, const std::string &c, const std::string &s, bool k) override { return create("check " + r(p, x, y, w, h) + " " + c + " [" + s + "] " + std::to_string(k)); }
    int LocalCreateOption(int p, int x, int y, int w, int h, const std::string &c, const std::string &s, bool k) override { return create("option " + r(p, x, y, w, h) + " " + c + " [" + s + "] " + std::to_string(k)); }
    // The unnamed arguments are left out of the line, so a change in them does not show in calls.
    // The same holds for the other creators with unnamed arguments.
    int LocalCreateTextBox(int p, int x, int y, int w, int h, int, const std::string &, const std::string &s, const std::string &t, uint32_t f, int32_t v) override { return create("text " + r(p, x, y, w, h) + " [" + s + "] " + t + " " + std::to_string(f) + " " + std::to_string(v)); }
    int LocalCreateComboBox(int p, int x, int y, int w, int h, int, const std::string &, const std::string &s) override { return create("combo " + r(p, x, y, w, h) + " [" + s + "]"); }
    int LocalCreateListBox(int p, int x, int y, int w, int h, const std::string &, const std::string &s) override { return create("list " + r(p, x, y, w, h) + " [" + s + "]"); }
    int LocalCreateSpinButton(int p, int x, int y, int w, int h, int, const std::string &, const std::string &s, const std::array<int32_t, 5> &) override { return create("spin " + r(p, x, y, w, h) + " [" + s + "]"); }
    int LocalCreatePicture(int p, int x, int y, int w, int h, int, int, int, const std::string &f) override { return create("picture " + r(p, x, y, w, h) + " " + f); }
    int LocalCreateImage(int p, int x, int y, int w, int h) override { return create("image " + r(p, x, y, w, h)); }
    // The range is joined by a dash: 0 and 100 give "0-100".
    int LocalCreateProgress(int p, int x, int y, int w, int h, int, const std::string &, const std::string &, int lo, int hi) override { return create("progress " + r(p, x, y, w, h) + " " + std::to_string(lo) + "-" + std::to_string(hi)); }
    int LocalCreateDateTime(int p, int x, int y, int w, int h, uint32_t f, const std::string &) override { return create("date " + r(p, x, y, w, h) + " " + std::to_string(f)); }
    int LocalEnable(int w, uint32_t v) override { return log("enable " + std::to_string(w) + " " + std::to_string(v)); }
    int LocalFocus(int w) override { return log("focus " + std::to_string(w)); }
    int LocalRefresh(int w) override { return log("refresh " + std::to_string(w)); }
    int LocalSetFrame(int w, int a, int b, int c) override
    {
        return log("cwframe " + std::to_string(w) + " " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
    }
    int LocalLoadPicture(int w, const std::string &f, int a, int b) override { return log("load " + std::to_string(w) + " " + f + " " + std::to_string(a) + "," + std::to_string(b)); }
    int LocalSetCaption(int w, int p, const std::string &t) override { return log("caption " + std::to_string(w) + " " + std::to_string(p) + " " + t); }
    int LocalSetProperty(int w, int p, int32_t v) override { return log("property " + std::to_string(w) + " " + std::to_string(p) + " " + std::to_string(v)); }
    int SetWindowFont(int w, const std::string &f, int h) override { return log("font " + std::to_string(w) + " " + f + " " + std::to_string(h)); }
    int LocalSetMenu(int w, const MenuEntry &e) override { return log("menu " + entry(w, e)); }
    int LocalSetContext(int w, const MenuEntry &e) override { return log("context " + entry(w, e)); }

private:
    // Number, level and id carry a mark each so that they cannot be confused: window 1 with entry
    // number 2, level 0, id 100 and text Open gives "1 #2 L0 id100 Open".
    static std::string entry(int w, const MenuEntry &e)
    {
        return std::to_string(w) + " #" + std::to_string(e.number) + " L" + std::to_string(e.level) + " id" +
               std::to_string(e.id) + " " + e.text;
    }
    // Returns 0 so that an override can record its call and answer it in one statement.
    int log(const std::string &s)
    {
        calls.push_back(s);
        return 0;
    }
};

} // namespace designer_test
