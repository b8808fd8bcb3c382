// Generation of the host program of a form in C and in BASIC. Both texts follow fixed
// templates character for character: lines end in CR LF, and the BASIC text closes with the
// one bare LF the host's tools expect.
#include "designer/CCode.h"

#include <cctype>
#include <functional>

#include "designer/DesignerStrings.h"
#include "designer/HostNames.h"
#include "designer/ScriptTables.h"

namespace designer {

namespace {

constexpr const char *kEol = "\r\n";
// Both the size of the C text arrays and the limit passed to the generated read calls, so the two
// must stay one constant.
constexpr int kTextLength = 128;
constexpr size_t kNamesPerLine = 8;
const std::string kRule(86, '-');

// Controls whose value is a number: their variables are declared short in C and take the suffix %
// in BASIC.
bool isNumeric(int t)
{
    return t == kCodeCheck || t == kCodeOption || t == kCodeCombo || t == kCodeList ||
           t == kCodeSpin || t == kCodeDate;
}
bool isDataControl(int t) { return t == kCodeText || isNumeric(t); }
// Lists the kinds left out, so a kind added later is looked up in the resource unless it is named
// here. The handle variables of the four left out are still declared.
bool isFetched(int t)
{
    return t != kCodeLabel && t != kCodeFrame && t != kCodeImage && t != kCodePicture;
}
bool isFocusCandidate(int t)
{
    return t == kCodeText || t == kCodePush || t == kCodeCheck || t == kCodeOption ||
           t == kCodeCombo || t == kCodeList || t == kCodeSpin || t == kCodeDate;
}
// Checking, declaring, connecting and defining handlers all go through this test. They must agree,
// or the program would connect a handler that it does not define.
bool usedSlot(const EventSlot &s) { return s.code != 0 && !s.handler.empty(); }

// Spells names for one language, C or BASIC. Both generators take their handles, variables,
// handlers and events from here, so a name reads the same where it is declared and where it is
// used.
class Names {
public:
    explicit Names(bool c) : m_c(c) {}

    // The item's name in the language's form; an item without a name is named after its
    // kind and id.
    std::string Handle(const ControlRec &r) const
    {
        // The fallback puts the separator of the language between kind and id: for id 7, the
        // kind's name and then "_7" in C or ".7" in BASIC.
        std::string n = r.name;
        if (n.empty())
            n = std::string(ControlTypeName(r.type)) + (m_c ? '_' : '.') + std::to_string(r.id);
        return Replace(std::move(n));
    }

    // The variable bound to a data control, with the BASIC suffix; empty when it has none.
    std::string DataVariable(const ControlRec &r) const
    {
        // The second name wins over the name with "_Data" added. A control with neither has no
        // variable, and the generators leave it out of the declarations and of the update routine.
        std::string v = !r.secondName.empty() ? r.secondName
                        : !r.name.empty()     ? r.name + "_Data"
                                              : std::string();
        if (v.empty())
            return v;
        char suffix = r.type == kCodeText ? '$' : '%';
        // A stored name may carry the suffix or not. For a check box, "Total%" and "Total" both
        // become "Total" in C and "Total%" in BASIC, so the suffix is never doubled.
        bool hasSuffix = v.back() == suffix;
        if (m_c && hasSuffix)
            v.pop_back();
        else if (!m_c && !hasSuffix)
            v.push_back(suffix);
        return Replace(std::move(v));
    }

    // BASIC handler names are put in lower case here, for the SUB line and the ADDROF that refers
    // to it alike. C keeps the case, which matters there.
    std::string Handler(const EventSlot &s) const
    {
        std::string h = Replace(s.handler);
        if (!m_c)
            for (char &c : h)
                c = char(std::tolower(static_cast<unsigned char>(c)));
        return h;
    }

    // C uses the name from eventName as it is. BASIC gets it in lower case with dots and a final
    // %, so A_B would become a.b%. Check has already refused codes whose name is empty.
    std::string Event(uint32_t code) const
    {
        std::string e(eventName(code));
        if (m_c)
            return e;
        for (char &c : e)
            c = c == '_' ? '.' : char(std::tolower(static_cast<unsigned char>(c)));
        return e + "%";
    }

private:
    std::string Replace(std::string n) const
    {
        ReplaceChar(n, m_c ? '.' : '_', m_c ? '_' : '.');
        return n;
    }
    bool m_c;
};

// The form first, then its controls in list order.
void forEachItem(const DesignForm &f, const std::function<void(const ControlRec &)> &fn)
{
    fn(f.form);
    for (const auto &c : f.controls)
        fn(c);
}

// Picks the control that gets the focus at start. The first loop runs to its end, so of several
// default push buttons the last in the list wins; without one, the first control that can take the
// focus is used. Null makes the generators write a refresh of the form instead.
const ControlRec *focusTarget(const DesignForm &f)
{
    const ControlRec *target = nullptr;
    for (const auto &c : f.controls)
        if (c.type == kCodePush && (c.style & kBsDefPushButton))
            target = &c;
    if (target)
        return target;
    for (const auto &c : f.controls)
        if (isFocusCandidate(c.type))
            return &c;
    return nullptr;
}

// Makes text fit between double quotes in C: the path C:\a is written C:\\a. Control characters
// pass through unchanged, which is why Check refuses them in the path.
std::string cLiteral(std::string_view s)
{
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

bool hasControlCharacter(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

// Lines of comma-separated names, a fixed number on each line after the first opens it.
class ListLines {
public:
    ListLines(std::string &out, std::string open, std::string next, std::string end)
        : m_out(out), m_open(std::move(open)), m_next(std::move(next)), m_end(std::move(end)) {}
    void Add(const std::string &entry)
    {
        // The end of a full line is written only when another entry follows. With 9 entries, the
        // ninth finds m_count at 8, ends the first line and opens the second.
        if (m_count > 0 && m_count % kNamesPerLine == 0)
            m_out += m_end;
        m_out += (m_count % kNamesPerLine == 0 ? m_open : m_next) + entry;
        ++m_count;
    }
    void Finish()
    {
        // Ends the last line. A list that got no entry writes nothing at all, so no empty
        // declaration appears.
        if (m_count)
            m_out += m_end;
    }

private:
    // The caller's text itself, not a copy. Two lists on one text must be used one after the
    // other, with Finish called before the next list adds its first entry.
    std::string &m_out;
    std::string m_open, m_next, m_end;
    size_t m_count = 0;
};

} // namespace

// Only the pointer to the form is kept, so the form must still exist when Generate runs.
CCode::CCode(const DesignForm *form, std::string resourcePath, uint8_t language)
    : m_form(form), m_path(std::move(resourcePath)), m_language(language)
{
}

// Everything is checked before the first character is written, so a refusal adds nothing to
// m_text. A null form or an unknown language returns false without setting m_error. The generators
// append to m_text and do not empty it first.
bool CCode::Generate()
{
    if (!m_form || (m_language != kLangC && m_language != kLangBasic))
        return false;
    if (!Check())
        return false;
    if (m_language == kLangC)
        GenerateC();
    else
        GenerateBasic();
    return true;
}

// Makes sure that the names can stand in source text, since the generators write them out without
// further tests. The first problem found goes to m_error.
bool CCode::Check()
{
    // Returns false so that one expression can both record the message and give the result.
    auto refuse = [this](const std::string &what) {
        m_error = what;
        return false;
    };
    if (hasControlCharacter(m_path))
        return refuse("the resource file path holds a control character");
    // Only BASIC needs this test: the C text escapes the quote through cLiteral, while the BASIC
    // text takes the path as it is.
    if (m_language == kLangBasic && m_path.find('"') != std::string::npos)
        return refuse("the resource file path holds a '\"', which BASIC cannot quote");
    if (!IsHostIdentifier(m_form->form.name))
        return refuse("the form name \"" + m_form->form.name + "\" is not an identifier");
    bool ok = true;
    forEachItem(*m_form, [&](const ControlRec &r) {
        // forEachItem cannot be stopped, so the remaining items are skipped here. Otherwise a
        // later problem would replace the first message.
        if (!ok)
            return;
        // An empty control name is allowed, because Handle then builds one from kind and id. The
        // form's own name was tested above without that exception.
        if (!r.name.empty() && !IsHostIdentifier(r.name)) {
            ok = refuse("the name \"" + r.name + "\" is not an identifier");
            return;
        }
        if (!r.secondName.empty()) {
            std::string_view v = r.secondName;
            // One type suffix belongs to the variable and not to the identifier: "Total%" on a
            // check box is tested as "Total". A text control may end in $ instead.
            if (v.back() == (r.type == kCodeText ? '$' : '%'))
                v.remove_suffix(1);
            if (!IsHostIdentifier(v)) {
                ok = refuse("the variable name \"" + r.secondName + "\" is not an identifier");
                return;
            }
        }
        for (const auto &slot : r.events) {
            if (!usedSlot(slot))
                continue;
            if (eventName(slot.code).empty()) {
                ok = refuse("the event " + std::to_string(slot.code) + " of \"" + r.name +
                            "\" is unknown to the host");
                return;
            }
            if (!IsHostIdentifier(slot.handler)) {
                ok = refuse("the handler name \"" + slot.handler + "\" is not an identifier");
                return;
            }
        }
    });
    return ok;
}

// Writes the C program from top to bottom: globals and prototypes, main, CreateObjects,
// ProgramObjects, the handlers and UpdateData. The prototypes come first because main and
// ProgramObjects use functions that are defined further down.
void CCode::GenerateC()
{
    const DesignForm &f = *m_form;
    const Names names(true);
    std::string &t = m_text;
    auto line = [&t](const std::string &s) { t += s + kEol; };
    auto end = [&t](const std::string &s) { t += s + ";" + kEol; };
    auto comment = [&](int id) { line("//\t" + std::string(LoadDesignerString(id))); };
    auto rule = [&] { line("//\t" + kRule); };

    for (const char *header : {"stdio.h", "sc.h", "nwm_api.h", "nwm_msg.h", "nwm_menu.h"})
        line(std::string("#include \"") + header + "\"");
    line("");
    end("void CreateObjects(void)");
    end("void ProgramObjects(void)");
    end("void UpdateData( bool flag)");
    end("int\tiEnd");
    line("");
    line("");
    comment(162);
    rule();
    line("");

    const std::string formHandle = names.Handle(f.form);
    t += "short\t" + formHandle;
    for (size_t i = 0; i < f.controls.size(); ++i) {
        const std::string h = names.Handle(f.controls[i]);
        // The form is the first name on the first line, hence i + 1. Control 7 is the ninth name
        // and opens a new declaration, so each full line holds 8 names.
        if ((i + 1) % kNamesPerLine == 0)
            t += std::string(";") + kEol + "short\t" + h + " ";
        else
            t += ", " + h + " ";
    }
    t += std::string(";") + kEol;

    ListLines numeric(t, "short\t", ", ", std::string(";") + kEol);
    ListLines texts(t, "char\t", ", ", std::string(";") + kEol);
    // Numbers and texts need separate passes, as C declares them with different types. The numeric
    // list is finished before the text list starts, since both write to t.
    for (const auto &c : f.controls)
        if (isNumeric(c.type) && !names.DataVariable(c).empty())
            numeric.Add(names.DataVariable(c));
    numeric.Finish();
    for (const auto &c : f.controls)
        if (c.type == kCodeText && !names.DataVariable(c).empty())
            texts.Add(names.DataVariable(c) + "[" + std::to_string(kTextLength) + "]");
    texts.Finish();

    line("");
    forEachItem(f, [&](const ControlRec &r) {
        for (const auto &s : r.events)
            if (usedSlot(s))
                end("void " + names.Handler(s) + "(NWM_MSG msg)");
    });

    line("");
    line("main(int argc, char *argv[])");
    line("{");
    line("");
    end("\tiEnd = 0");
    line("");
    comment(163);
    end("\tCreateObjects()");
    line("");
    comment(164);
    end("\tProgramObjects()");
    line("");
    comment(165);
    line("\twhile(!iEnd )");
    line("\t{");
    end("\t\tsnu()");
    line("\t}");
    line("}");

    line("");
    line("void CreateObjects(void)");
    line("{");
    end("\tint hndresfile,hndform");
    line("");
    end("\thndresfile = ctLoadRes(\"" + cLiteral(m_path) + "\")");
    end("\thndform = ctRunForm(hndresfile, \"" + cLiteral(f.form.name) + "\", 0)");
    // The variable takes the name in C form, but the lookup uses the name as the form holds it,
    // because that is the one passed to search the resource.
    auto fetch = [&](const ControlRec &r) {
        end(std::string("\t").append(names.Handle(r)) + " = ctGetDlgItem(hndresfile, hndform, \"" +
            cLiteral(r.name) + "\")");
    };
    fetch(f.form);
    for (const auto &c : f.controls)
        if (isFetched(c.type))
            fetch(c);
    // Freed only after the last lookup, since each ctGetDlgItem call still takes hndresfile.
    end("\tctFreeRes(hndresfile)");
    if (const ControlRec *focus = focusTarget(f))
        end("\tcwFocus(" + names.Handle(*focus) + ")");
    else
        end("\tcwRefresh(" + formHandle + ")");
    line("");
    line("}");

    line("");
    line("void ProgramObjects(void)");
    line("{");
    forEachItem(f, [&](const ControlRec &r) {
        for (const auto &s : r.events)
            if (usedSlot(s))
                end("\tcwProcedure(0, " + names.Handle(r) + ", " + names.Event(s.code) + " , 0, " +
                    names.Handler(s) + ")");
    });
    line("}");

    line("");
    line("");
    comment(167);
    rule();
    line("");
    forEachItem(f, [&](const ControlRec &r) {
        for (const auto &s : r.events) {
            if (!usedSlot(s))
                continue;
            line("void " + names.Handler(s) + "(NWM_MSG msg){");
            line("");
            comment(166);
            // The order counts: UpdateData(1) reads the controls while the form is still open,
            // then iEnd ends the loop in main, and the form is closed last. Handlers of other
            // events get only the comment.
            if (s.code == 66) {
                end("\tUpdateData(1)");
                end("\tiEnd = 1");
                end("\tcwClose(" + formHandle + ")");
            }
            line("}");
        }
    });

    line("");
    line("");
    comment(168);
    rule();
    line("void UpdateData(bool flag){");
    line("\tif(flag){");
    end("\t\tshort iCount");
    // One pass over the controls serves both branches. Reads go straight into the text, and the
    // matching writes wait here until the else branch is opened.
    std::string writes;
    for (const auto &c : f.controls) {
        const std::string v = names.DataVariable(c);
        if (v.empty() || !isDataControl(c.type))
            continue;
        const std::string h = names.Handle(c);
        // The last choice serves check boxes and option buttons. Texts, combos and lists do not
        // use it, as they have calls of their own below.
        const char *property = c.type == kCodeSpin   ? "HP_SPIN_VALUE"
                               : c.type == kCodeDate ? "HP_DATETIME_DATE"
                                                     : "HP_SET_CHECK";
        if (c.type == kCodeText) {
            end("\t\tcwReadText(" + h + ", " + std::to_string(kTextLength) + ", " + v + ")");
            writes += "\t\tcwWriteText(" + h + ",  " + v + ");" + kEol;
        } else if (c.type == kCodeCombo || c.type == kCodeList) {
            end("\t\tcwGetIndex( " + h + ",  &" + v + ", &iCount)");
            writes += "\t\tcwSetIndex(" + h + ",  " + v + ");" + kEol;
        } else {
            end("\t\t" + v + " = cwGet(" + h + ", " + property + ")");
            writes += "\t\tcwSet(" + h + ", " + property + ", " + v + ");" + kEol;
        }
    }
    line("\t}");
    line("\telse{");
    t += writes;
    line("\t}");
    line("}");
}

// Builds the same program as GenerateC in BASIC, with the same checks, item order and focus rule.
// No prototypes are written, and the main part polls end% with a SLEEP of .5 in each round.
void CCode::GenerateBasic()
{
    const DesignForm &f = *m_form;
    const Names names(false);
    std::string &t = m_text;
    auto line = [&t](const std::string &s) { t += s + kEol; };
    auto comment = [&](int id) { line("REM\t" + std::string(LoadDesignerString(id))); };
    auto rule = [&] { line("REM\t" + kRule); };

    line("\tINCLUDE \"nwm.basic\" ");
    line("\tPUBLIC end%");
    line("");
    comment(162);
    rule();

    const std::string form = names.Handle(f.form);
    t += "\tPUBLIC " + form + "% ";
    for (size_t i = 0; i < f.controls.size(); ++i) {
        const std::string n = names.Handle(f.controls[i]) + "% ";
        // The form stands alone on the line before, so the count starts with the controls:
        // controls 0 and 8 each open a PUBLIC line. Each line's end is written by whatever opens
        // the next one.
        t += i % kNamesPerLine == 0 ? kEol + std::string("\tPUBLIC ") + n : ", " + n;
    }
    // Counts only the variables written. The control index would not do, because controls without
    // a variable are skipped and would make lines break early.
    size_t variables = 0;
    for (const auto &c : f.controls) {
        const std::string v = names.DataVariable(c);
        if (v.empty() || !isDataControl(c.type))
            continue;
        // Texts and numbers share one list here, as the suffix $ or % already tells their type.
        t += variables++ % kNamesPerLine == 0 ? kEol + std::string("\tPUBLIC ") + v + " "
                                              : ", " + v + " ";
    }
    t += kEol;
    line("");
    line("\tend% = 0");
    line("");
    comment(163);
    rule();
    line("\tCALL create." + form);
    line("");
    comment(164);
    rule();
    line("\tCALL procedure." + form);
    line("");
    comment(165);
    rule();
    line("\tWHILE(end% = 0)");
    line("\t\tSLEEP .5");
    line("\tWEND");
    line("\tEND");
    line("");

    line("SUB create." + form);
    // The path goes in unescaped, which works because Check has refused a quote or a control
    // character in it.
    line("\tCALL btloadres(\"" + m_path + "\", ADDROF(hndresfile%))");
    line("\tCALL btrunform(hndresfile%, \"" + f.form.name + "\", 0, ADDROF(hndform%))");
    auto fetch = [&](const ControlRec &r) {
        line("\tCALL btgetdlgitem(hndresfile%, hndform%, \"" + r.name + "\", ADDROF(" +
             names.Handle(r) + "%))");
    };
    fetch(f.form);
    for (const auto &c : f.controls)
        if (isFetched(c.type))
            fetch(c);
    line("\tCALL btfreeres(hndresfile%)");
    if (const ControlRec *focus = focusTarget(f))
        line("\tCALL bwfocus(" + names.Handle(*focus) + "%)");
    else
        line("\tCALL bwrefresh(" + form + "%)");
    line("END SUB");
    line("");

    line("SUB procedure." + form);
    forEachItem(f, [&](const ControlRec &r) {
        for (const auto &s : r.events)
            if (usedSlot(s))
                line("\tCALL bwprocedure(" + names.Handle(r) + "%, " + names.Event(s.code) +
                     " , ADDROF(SUB " + names.Handler(s) + "), 0)");
    });
    line("END SUB");
    line("");
    line("");

    comment(167);
    rule();
    line("");
    forEachItem(f, [&](const ControlRec &r) {
        for (const auto &s : r.events) {
            if (!usedSlot(s))
                continue;
            line("SUB " + names.Handler(s) + "(msg$)");
            line("");
            comment(166);
            // Same order as in the C handler: read the controls, set end% to stop the WHILE loop,
            // then close the form.
            if (s.code == 66) {
                line("\tCALL updatedata(1)");
                line("\tend% = 1");
                line("\tCALL bwclose(" + form + "%)");
            }
            line("END SUB");
            line("");
        }
    });

    line("");
    comment(168);
    rule();
    line("");
    line("SUB updatedata(flag%)");
    line("\tIF(flag%)");
    // Holds the ELSE branch while the loop writes the IF branch, as in GenerateC.
    std::string writes;
    for (const auto &c : f.controls) {
        const std::string v = names.DataVariable(c);
        if (v.empty() || !isDataControl(c.type))
            continue;
        const std::string n = names.Handle(c) + "%";
        const char *property = c.type == kCodeSpin   ? "hp.spin.value%"
                               : c.type == kCodeDate ? "hp.datetime.date%"
                                                     : "hp.set.check%";
        if (c.type == kCodeText) {
            line("\t\tCALL bwreadtext( " + n + ", " + std::to_string(kTextLength) + ", ADDROF(" +
                 v + "))");
            writes += "\t\tCALL bwwritetext( " + n + ",  " + v + ")" + kEol;
        } else if (c.type == kCodeCombo || c.type == kCodeList) {
            line("\t\tCALL bwgetindex( " + n + ",  ADDROF(" + v + "), ADDROF(iCount%))");
            writes += "\t\tCALL bwsetindex( " + n + ",  " + v + ")" + kEol;
        } else {
            line("\t\tCALL bwget( " + n + ",  " + property + ", ADDROF(" + v + "))");
            // Dates are written back with bwsetl; check boxes, option buttons and spin controls
            // use bwset. Reading is bwget for all four.
            writes += std::string("\t\tCALL ") + (c.type == kCodeDate ? "bwsetl" : "bwset") +
                      "( " + n + ",  " + property + ", " + v + ")" + kEol;
        }
    }
    line("\tELSE");
    t += writes;
    line("\tIFEND");
    // Added without line(), which would put CR LF right after END SUB. The bytes here are LF and
    // then CR LF.
    t += "END SUB\n\r\n";
}

} // namespace designer
