// The generator of host source for a form: the skeleton of a host program in C or in the
// host's BASIC that loads the resource script, runs the form, binds its controls, registers
// the event handlers, waits for the end and exchanges the controls' values with variables.
// The host compiles the text unchanged, so every name must be an identifier of the host's
// languages; a form with any other name gives no text and an error.
#pragma once

#include <cstdint>
#include <string>

#include "designer/ControlRec.h"

namespace designer {

enum CodeLanguage : uint8_t { kLangBasic = 0, kLangC = 1 };

class CCode {
public:
    CCode(const DesignForm *form, std::string resourcePath, uint8_t language);
    virtual ~CCode() = default;

    // Appends the program text; false (and the text left empty) when there is no form, the
    // language is unknown or a name cannot go into the host's source.
    bool Generate();

    const std::string &text() const { return m_text; }
    const std::string &error() const { return m_error; }

private:
    bool Check();
    void GenerateC();
    void GenerateBasic();

    const DesignForm *m_form;
    std::string m_path;
    uint8_t m_language;
    std::string m_text, m_error;
};

} // namespace designer
