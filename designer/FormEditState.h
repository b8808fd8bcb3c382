// The editing state of one form opened on the design surface: its records, its font and the
// dialog base units that font gives, the resource-header values of its template and the
// change flags. A dialog resource owns the state of its form once it is opened, so the
// surface always shows, and the writer always saves, one and the same records.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "designer/ControlRec.h"

namespace designer {

class CQhResFile;
class SymbolLabels;

// A changed flag that remembers when it was last raised: each raise takes the next number of
// one count that all flags share, so the latest change has the largest stamp.
class ChangeFlag {
public:
    ChangeFlag &operator=(bool on)
    {
        m_on = on;
        if (on)
            m_stamp = ++s_count;
        return *this;
    }
    operator bool() const { return m_on; }
    uint64_t stamp() const { return m_stamp; }

private:
    bool m_on = false;
    uint64_t m_stamp = 0;
    inline static std::atomic<uint64_t> s_count{0};
};

// Horizontal and vertical dialog base units: 4 x-units and 8 y-units of a form are x and y
// pixels.
struct BaseUnits {
    int x = 8, y = 16;
    bool operator==(const BaseUnits &) const = default;
};

Rect DialogUnitsToPixels(const Rect &r, BaseUnits units);
Rect PixelsToDialogUnits(const Rect &r, BaseUnits units);
// What the status panes and the property pane show of a rectangle in pixels: cells in cell
// mode, else dialog units of the system font. Each edge is converted on its own, so that a
// size is the distance of the converted edges.
Rect PixelsToPaneUnits(const Rect &px, bool cellMode, BaseUnits system);
// A value in those units back in pixels.
int PaneUnitsToPixels(int value, bool vertical, bool cellMode, BaseUnits system);

// What the editor learns of fonts from the window system.
class FormFontMetrics {
public:
    virtual ~FormFontMetrics() = default;
    // The units of a form without a font of its own.
    virtual BaseUnits System() const = 0;
    // The units of a face at a LOGFONT height; none when the face is not to be had.
    virtual std::optional<BaseUnits> Measure(const std::string &face, int32_t height) const = 0;
    // Thickness of a vertical scroll bar and height of a horizontal one, in pixels.
    virtual int ScrollBarExtent() const { return 16; }
};

// The face and height a new form gets, as the designer writes it into the script.
inline constexpr std::string_view kNewFormFace = "MS Sans Serif", kNewCellFormFace = "Lucida Console";
inline constexpr int32_t kNewFormFontHeight = 16, kNewCellFormFontHeight = -14;
// The handler a new form's Terminate event gets.
inline constexpr std::string_view kNewFormTerminateHandler = "Form_Terminate";

struct FormEditState {
    DesignForm form;
    // The form font as the script names it (no face: the form has none) and whether the face
    // was to be had here; without it the form measures with the system units but keeps its
    // font for the host.
    std::string faceName;
    int32_t fontHeight = 0;
    bool fontMeasured = false;
    BaseUnits units, systemUnits;
    // Resource-header values of the form's template.
    uint16_t memoryFlags = 0x1030, language = 0x0409;
    uint32_t version = 1, characteristics = 0;
    std::string menuName, className;
    ChangeFlag modified;
    bool layoutChanged = false;

    bool hasFont() const { return !faceName.empty(); }
    Rect ToPixels(const Rect &r) const { return DialogUnitsToPixels(r, units); }
    // The working default size of a kind in this form's dialog units.
    Rect DefaultSize(int code, int scrollBarExtent) const;
};

// Gives the form its font and the base units the face really measures; a face the system
// does not have leaves the form on the system units.
void SetFormFont(FormEditState &state, const FormFontMetrics &metrics, const std::string &face,
                 int32_t height);

// The kinds of ids NextFreeId hands out.
enum class IdKind { Form = 0, Control = 1, Menu = 3, Other = 4 };

// Where ids are in use besides the open form: the file's resources and the symbol labels.
struct IdContext {
    const CQhResFile *file = nullptr;
    const SymbolLabels *symbols = nullptr;
};

int32_t NextFreeId(IdKind kind, const FormEditState *state, const IdContext &ctx, int32_t avoid = -1);

// Hands out the free ids of a form's controls one after another, as NextFreeId would for each
// control added: the ids in use are gathered once, so opening a form of many controls takes
// time in proportion to their number.
class FreeControlIds {
public:
    FreeControlIds(const FormEditState *state, const IdContext &ctx, int32_t avoid = -1);
    // The next free id, which is in use from then on.
    int32_t Next();

private:
    bool IsFree(int32_t id) const;
    IdContext m_ctx;
    std::unordered_set<int32_t> m_used;
    int32_t m_next;
};

// The default text of a kind ("Push", "Label" ...), empty for kinds without one.
std::string_view DefaultText(int code);

// A new record of a kind on the open form, with its default text, style, a fresh id and its
// default name; it becomes the only selection.
ControlRec &AddNewControl(FormEditState &state, const IdContext &ctx, int code, const Rect &rect);
// Gives an item its text (caption) and marks the form changed; false when the item has that
// text already, which changes nothing.
bool SetItemText(FormEditState &state, ControlRec &item, std::string_view text);

// A new empty form at (6, 18) with the form's default size, the new-form font of the mode and
// a Terminate handler.
FormEditState NewForm(const FormFontMetrics &metrics, const IdContext &ctx, bool cellMode);

} // namespace designer
