// The open form's records as a dialog template and back: what copy, cut, paste and duplicate
// carry between forms and programs.
#pragma once

#include <string>
#include <vector>

#include "designer/DialogTemplate.h"
#include "designer/FormCommands.h"
#include "designer/FormEditState.h"

namespace designer {

class CQhRes;

// The template of the whole form, or with selectedOnly and the form not selected, of the
// selected controls (the dialog's width is then -1). With the form's dialog, the template
// carries its cell mode and banner too.
DialogTemplate TemplateFromForm(const FormEditState &state, bool selectedOnly, const CQhRes *dialog = nullptr);

// Makes a new dialog resource the template's whole form: the form's name when no other dialog
// of the file has it, its header values, menu, class, font, cell mode (cellMode when the
// template does not say) and banner, and each control with its id (unless another has it),
// names, text, styles, handlers, extra data, icon and what its script line said.
void FormFromTemplate(CQhRes &res, const DialogTemplate &t, const FormFontMetrics &metrics, const IdContext &ids,
                      bool cellMode);

// Takes out of a template the controls of the kinds a resource script has no line for (scroll
// bars, trees, list views, image lists: a save would drop them), which another program's
// template may hold; the names of their kinds, each once, for the user to be told.
std::vector<std::string> TakeOutKindsWithoutALine(DialogTemplate &t);

// The controls of a template as the items a paste makes in a form, each with all the template
// carries of it: a default push button becomes an ordinary one when the form has one already;
// a text given as a number is dropped.
std::vector<PasteCommand::Item> PasteItemsFromTemplate(const DialogTemplate &t, const DesignForm &into);

Rect UnionOfItems(const std::vector<PasteCommand::Item> &items);

} // namespace designer
