// The file of generated source.
#include "designer/CodeFile.h"

#include "designer/AtomicFile.h"
#include "designer/CCode.h"
#include "designer/CQhResFile.h"
#include "designer/HostNames.h"

namespace designer {

// Names, generates and stores the source made from a form. GenerateSavedFormCode sends the script
// through a save and a load in memory and hands the copy to GenerateFormCode, which picks the
// dialog and runs CCode on it; SaveGeneratedCode is a separate step for the caller.
std::string DefaultCodeFileName(std::string_view resourceName, uint8_t language)
{
    std::string_view base = BaseName(resourceName);
    base = base.substr(0, base.find('.'));
    return std::string(base) + (language == kLangC ? ".c" : ".basic");
}

bool GenerateFormCode(const CQhResFile &file, const std::string &dialogName, const std::string &scriptPath,
                      uint8_t language, std::string &text, std::string &error)
{
    const CQhRes *chosen = nullptr;
    file.ForEachRes([&](const CQhRes &r) {
        // The walk goes on after a match, so the test of chosen keeps the first of several
        // dialogs.
        if (!chosen && r.kind == ResKind::Dialog && (dialogName.empty() || r.name == dialogName))
            chosen = &r;
    });
    DesignForm form;
    if (!chosen || !FormFromResource(*chosen, form)) {
        error = "no such form";
        return false;
    }
    CCode code(&form, scriptPath, language);
    if (!code.Generate()) {
        error = code.error();
        return false;
    }
    // Set only on success; after a failure the caller's text is unchanged.
    text = code.text();
    return true;
}

bool GenerateSavedFormCode(CQhResFile &file, const std::string &dialogName, const std::string &scriptPath,
                           uint8_t language, std::string &text, std::string &error)
{
    CQhResFile saved(scriptPath);
    saved.LoadFromBytes(file.Serialize());
    saved.ParseForEditing();
    return GenerateFormCode(saved, dialogName, scriptPath, language, text, error);
}

bool SaveGeneratedCode(const std::string &path, std::string_view text, std::string &error)
{
    return writeFileAtomically(path, text, error);
}

} // namespace designer
