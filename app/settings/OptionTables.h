// The three tables of option rows behind the advanced features sheet: each row names the label
// string, the option word and the bits it switches, and whether it is offered at all.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace app::ui {

// The words the rows switch: the application's option words, the "Show Hidden Files" flag, and
// the four values the sheet keeps for its life (ZMODEM choice, Hostgate prompt, debug choice,
// web-update configuration).
enum class OptionWord { O, D, F, X, M, H, Z, P, G, W };

struct OptionRow {
    unsigned label;
    OptionWord word;
    uint32_t mask;
    bool useMask; // false: the row switches the whole word
    bool shown;   // false: never offered
};

// Table 1 (features), 2 (traces), 3 (compatibility).
std::span<const OptionRow> OptionTable(int table);

// The rows a page offers, in table order: shown rows whose label the lookup finds.
using LabelLookup = std::function<std::optional<std::string_view>(unsigned label)>;
std::vector<const OptionRow *> OfferedRows(std::span<const OptionRow> rows, const LabelLookup &label);

// The row's state in its word, and the word after the row is set to a state.
bool OptionRowIsOn(const OptionRow &row, uint32_t word);
uint32_t WithOptionRow(const OptionRow &row, uint32_t word, bool on);

} // namespace app::ui
