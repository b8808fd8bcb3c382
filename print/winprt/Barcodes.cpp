// The barcode symbologies; see Barcodes.h.
#include "print/winprt/Barcodes.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace print::winprt {

namespace {

// Code 39: per character, bar-space-bar-... of nine elements, 1 for a wide one.
struct Code39Char {
    char c;
    // Counted from one, odd places are bars and even ones spaces. 'A', 100001001, has its first
    // bar, third space and last bar wide, giving the widths 3 1 1 1 1 3 1 1 3.
    const char *wide;
};
constexpr Code39Char kCode39[] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'$', "010101000"},
    {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"}, {'*', "010010100"},
};
// A character then takes 6 + 3 * 3 + 1 = 16 modules; code39 draws with this same value, so the two
// stay in step.
constexpr int kCode39Wide = 3;
// A character: six narrow and three wide elements, and the narrow gap after it.
constexpr int kCode39Modules = 6 + 3 * kCode39Wide + 1;

// Code 128: bar and space widths of the 107 symbols (106 the stop, with its final bar).
constexpr const char *kCode128[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};
// A symbol's value is its index here, so a missing row would shift every symbol after it.
static_assert(std::size(kCode128) == 107);
constexpr int kStartA = 103, kStartB = 104, kStartC = 105, kStop = 106;

// EAN-13: the seven modules of each digit, 1 a dark one, in the sets L, G and R.
constexpr const char *kEanL[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                 "0110001", "0101111", "0111011", "0110111", "0001011"};
// Each G pattern is the R pattern of the same digit read backwards. L and G begin light and end
// dark, R the other way round, so in runsOf a digit never merges with its neighbour or a guard.
constexpr const char *kEanG[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                 "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr const char *kEanR[] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                 "1001110", "1010000", "1000100", "1001000", "1110100"};
// Sets of the six left digits by the first digit: 0 for L, 1 for G.
constexpr const char *kEanParity[] = {"000000", "001011", "001101", "001110", "010011",
                                      "011001", "011100", "010101", "010110", "011010"};

void appendDigits(std::vector<uint8_t> &widths, const char *digits)
{
    for (const char *p = digits; *p; ++p)
        widths.push_back(uint8_t(*p - '0'));
}

// Dark and light modules as runs, a dark one first.
std::vector<uint8_t> runsOf(const std::string &modules)
{
    std::vector<uint8_t> widths;
    // Starting from '1' keeps the first entry a dark run: "1100" gives 2 2, and "01" would give 0
    // 1 1, with an empty dark run first.
    char current = '1';
    uint8_t run = 0;
    for (const char m : modules) {
        if (m == current) {
            ++run;
        } else {
            widths.push_back(run);
            current = m;
            run = 1;
        }
    }
    widths.push_back(run);
    return widths;
}

// Each character gives nine widths and a gap, the last one no gap: "A" becomes "*A*" and 9 + 1 + 9
// + 1 + 9 = 29 widths. The count is odd, so the list begins and ends with a bar.
std::optional<std::vector<uint8_t>> code39(std::string_view text, std::string &error)
{
    std::string data;
    for (const char c : text)
        data.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    // A text framed by its own asterisks is taken as it stands.
    if (data.size() < 2 || data.front() != '*' || data.back() != '*')
        data = "*" + data + "*";
    std::vector<uint8_t> widths;
    for (size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        // An asterisk is allowed only as the first or last character. A lone "*" is too short to
        // count as framed, becomes "***" and is refused for its middle one.
        const bool frame = i == 0 || i + 1 == data.size();
        const auto *it = std::find_if(std::begin(kCode39), std::end(kCode39), [c](const Code39Char &e) { return e.c == c; });
        if (it == std::end(kCode39) || (c == '*' && !frame)) {
            error = "Code 39 cannot carry the character '" + std::string(1, c) + "'";
            return std::nullopt;
        }
        for (const char *w = it->wide; *w; ++w)
            widths.push_back(*w == '1' ? kCode39Wide : 1);
        if (!frame || i == 0)
            widths.push_back(1); // the gap between characters
    }
    return widths;
}

std::optional<std::vector<uint8_t>> ean13(std::string_view text, std::string &error)
{
    if (text.size() < 12 || text.size() > 13 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        error = "EAN-13 takes 12 digits, or 13 with the check digit";
        return std::nullopt;
    }
    // The check digit is worked out from the first 12 digits for both lengths, so a given 13th is
    // tested against it and the text built below has 13 digits either way.
    const int check = Ean13CheckDigit(text.substr(0, 12));
    if (text.size() == 13 && text[12] - '0' != check) {
        error = "the EAN-13 check digit of " + std::string(text.substr(0, 12)) + " is " + std::to_string(check);
        return std::nullopt;
    }
    const std::string digits = std::string(text.substr(0, 12)) + char('0' + check);
    std::string modules = "101";
    // The first digit gets no modules of its own; it shows only in the choice of sets. A 4 picks
    // 010011, so the second, fifth and sixth left digits come from G.
    const char *parity = kEanParity[digits[0] - '0'];
    for (int i = 1; i <= 6; ++i)
        modules += (parity[i - 1] == '1' ? kEanG : kEanL)[digits[size_t(i)] - '0'];
    modules += "01010";
    for (int i = 7; i <= 12; ++i)
        modules += kEanR[digits[size_t(i)] - '0'];
    modules += "101";
    return runsOf(modules);
}

} // namespace

Symbology SymbologyOfFont(std::string_view fontName)
{
    std::string name;
    for (const char c : fontName)
        name.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    // Parts are matched anywhere in the lowered name, so "EAN-13" and "EAN 13 Large" both count. A
    // Code 128 name needs its set letter directly behind the number: "code128" alone gives None.
    const auto has = [&](const char *part) { return name.find(part) != std::string::npos; };
    if (has("3 of 9") || has("3of9") || has("code39"))
        return Symbology::Code39;
    if (has("code128a"))
        return Symbology::Code128A;
    if (has("code128b"))
        return Symbology::Code128B;
    if (has("code128c"))
        return Symbology::Code128C;
    if (has("ean") && has("13"))
        return Symbology::Ean13;
    return Symbology::None;
}

int ModulesPerCharacter(Symbology symbology)
{
    switch (symbology) {
    case Symbology::Code39: return kCode39Modules;
    case Symbology::Ean13: return 7;
    case Symbology::None: return 1;
    // The three Code 128 sets: each symbol spans 11 modules, except the stop with 13.
    default: return 11;
    }
}

int Ean13CheckDigit(std::string_view d)
{
    int sum = 0;
    // Weights run 1, 3, 1, 3 from the left. 123456789012 sums to 92, so the digit is 10 - 2 = 8;
    // the outer % 10 turns a 10 into 0. The caller must pass digits, as nothing here checks them.
    for (size_t i = 0; i < 12 && i < d.size(); ++i)
        sum += (d[i] - '0') * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

std::optional<std::vector<int>> Code128Values(Symbology set, std::string_view text, std::string &error)
{
    std::vector<int> values;
    if (set == Symbology::Code128C) {
        // Characters that are not digits are dropped, and an odd count gets a leading zero, since
        // each value carries two digits: "12-345" becomes 012345 and the values 1, 23, 45.
        std::string digits;
        for (const char c : text)
            if (c >= '0' && c <= '9')
                digits.push_back(c);
        if (digits.empty()) {
            error = "Code 128 set C has no digits to carry";
            return std::nullopt;
        }
        if (digits.size() % 2)
            digits.insert(digits.begin(), '0');
        values.push_back(kStartC);
        for (size_t i = 0; i < digits.size(); i += 2)
            values.push_back((digits[i] - '0') * 10 + (digits[i + 1] - '0'));
    } else {
        const bool setA = set == Symbology::Code128A;
        values.push_back(setA ? kStartA : kStartB);
        for (const char ch : text) {
            // Unsigned, so bytes from 128 up reach the refusal below. In set A a carriage return,
            // 13, becomes 77 and 'A', 65, becomes 33.
            const unsigned c = static_cast<unsigned char>(ch);
            // Set A: blank to underscore and the control characters; set B: blank to DEL.
            if (setA && c < 32)
                values.push_back(int(c + 64));
            else if (c >= 32 && c < (setA ? 96u : 128u))
                values.push_back(int(c - 32));
            else {
                error = std::string("Code 128 set ")
                            .append(setA ? "A" : "B")
                            .append(" cannot carry the byte ")
                            .append(std::to_string(c));
                return std::nullopt;
            }
        }
    }
    // The start value counts once and each later value times its place. "AB" in set B gives 104 +
    // 33 * 1 + 34 * 2 = 205, and 205 % 103 = 102. The stop is added after the sum and takes no
    // part in it.
    int sum = values[0];
    for (size_t i = 1; i < values.size(); ++i)
        sum += values[i] * int(i);
    values.push_back(sum % 103);
    values.push_back(kStop);
    return values;
}

std::optional<std::vector<uint8_t>> BarWidths(Symbology symbology, std::string_view text, std::string &error)
{
    // Refused here for every symbology; Code128Values by itself would turn an empty text in set A
    // or B into a barcode with no data.
    if (text.empty()) {
        error = "no barcode text";
        return std::nullopt;
    }
    switch (symbology) {
    case Symbology::Code39:
        return code39(text, error);
    case Symbology::Ean13:
        return ean13(text, error);
    case Symbology::Code128A:
    case Symbology::Code128B:
    case Symbology::Code128C: {
        const auto values = Code128Values(symbology, text, error);
        if (!values)
            return std::nullopt;
        // Symbols have six widths, bar first and space last, so they join without gaps; the stop
        // has seven and ends on a bar.
        std::vector<uint8_t> widths;
        for (const int v : *values)
            appendDigits(widths, kCode128[v]);
        return widths;
    }
    case Symbology::None:
        break;
    }
    error = "no barcode symbology";
    return std::nullopt;
}

} // namespace print::winprt
