// The open form's records as a dialog template and back: what copy, cut, paste and duplicate
// carry between forms and programs.
#pragma once

#include <vector>

#include "designer/DialogTemplate.h"
#include "designer/FormCommands.h"
#include "designer/FormEditState.h"

namespace designer {

// The template of the whole form, or with selectedOnly and the form not selected, of the
// selected controls (the dialog's width is then -1).
DialogTemplate TemplateFromForm(const FormEditState &state, bool selectedOnly);

// The controls of a template as the items a paste makes in a form: a default push button
// becomes an ordinary one when the form has one already; a text given as a number is dropped.
std::vector<PasteCommand::Item> PasteItemsFromTemplate(const DialogTemplate &t, const DesignForm &into);

Rect UnionOfItems(const std::vector<PasteCommand::Item> &items);

} // namespace designer
