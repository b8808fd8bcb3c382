// Helpers of the designer tests: files in a private folder and scripts loaded as the designer
// loads them.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "designer/CQhResFile.h"
#include "designer/FormEditState.h"

namespace designer_test {

std::string readFile(const std::filesystem::path &path);
void writeFile(const std::filesystem::path &path, const std::string &bytes);
// A fresh folder for one test case.
std::filesystem::path scratchDir();
std::filesystem::path goldenDir();

// A script's lines as the designer writes them (each line ends with CR LF, a leading one).
std::string crlf(const std::string &text);

// Runs a shell command: its exit status (-1 when it did not end normally) and what it printed
// on its standard output.
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult runCommand(const std::string &command);

// Units that make every conversion lossy, so an unmoved item must keep the script's numbers.
struct FixedMetrics : designer::FormFontMetrics {
    designer::BaseUnits System() const override { return {7, 15}; }
    std::optional<designer::BaseUnits> Measure(const std::string &face, int32_t) const override
    {
        static const std::map<std::string, designer::BaseUnits> faces = {
            {"Arial", {6, 13}}, {"Courier New", {9, 17}}, {"MS Sans Serif", {6, 13}}};
        auto it = faces.find(face);
        return it == faces.end() ? std::nullopt : std::optional(it->second);
    }
};

// Loads script text and parses everything, as opening it in the designer does.
std::unique_ptr<designer::CQhResFile> parse(const std::string &text);
// What the writer alone gives with every resource written from its parsed model.
std::string rewrite(designer::CQhResFile &file);

} // namespace designer_test
