// Editing the open form's image lists on working copies.
#include "designer/ImageLists.h"

#include <algorithm>

#include "designer/HostNames.h"

namespace designer {

// Holds the form's image lists as copies while the user adds, renames and deletes lists and their
// images, then writes them back in one step. The constructor copies the lists and sets the
// selection, the editing methods work on the copies through m_list and m_image, and Commit swaps
// the copies in. An index that does not fit becomes -1, and selecting a list clears the image, so
// the list must be selected before its image. The editor keeps a reference to the form state,
// which must outlive it.
ImageListEditor::ImageListEditor(const FormEditState &state, const IdContext &ids, int32_t currentList,
                                 int currentImage)
    : m_state(state), m_ids(ids)
{
    for (const auto &c : state.form.controls)
        if (c.type == kCodeImageList) {
            ControlRec copy = c;
            // Commit puts the copies into the form with this cleared state; its comparison leaves
            // the state out, so the clearing alone does not mark the form as changed.
            copy.state = 0;
            if (c.id == currentList)
                m_list = int(m_lists.size());
            m_lists.push_back(std::move(copy));
        }
    if (m_list >= 0) {
        SelectList(m_list);
        SelectImage(currentImage);
    } else {
        SelectList(m_lists.empty() ? -1 : 0);
    }
}

void ImageListEditor::SelectList(int index)
{
    m_list = index >= 0 && size_t(index) < m_lists.size() ? index : -1;
    m_image = -1;
}

void ImageListEditor::SelectImage(int index)
{
    const ControlRec *l = list();
    m_image = l && index >= 0 && size_t(index) < l->extra.imageNames.size() ? index : -1;
}

ControlRec ImageListEditor::ProposeNewList() const
{
    ControlRec r;
    r.type = kCodeImageList;
    r.style = DefaultStyle(kCodeImageList);
    r.id = NextFreeId(IdKind::Control, &m_state, m_ids);
    // Above every listed id, in one pass over the lists.
    for (const auto &l : m_lists)
        if (l.id >= r.id)
            r.id = l.id + 1;
    // Nor the id of another control of the form.
    auto usedByControl = [&](int32_t id) {
        return std::any_of(m_state.form.controls.begin(), m_state.form.controls.end(),
                           [&](const ControlRec &c) { return c.type != kCodeImageList && c.id == id; });
    };
    // Counting up stays above the listed ids, so the lists need no second look. With lists 5 and
    // 9, a first free id of 3 becomes 10; if a button has 10 and 11 is free, the result is 11.
    while (usedByControl(r.id) || m_state.form.IsKeptId(r.id))
        ++r.id;
    r.name = std::string(ControlTypeName(kCodeImageList)) + "_" + std::to_string(r.id);
    return r;
}

NameCheck ImageListEditor::CheckName(const std::string &name, int except) const
{
    if (name.empty())
        return NameCheck::Empty;
    if (!IsHostIdentifier(name))
        return NameCheck::NotIdentifier;
    // List names are checked against the working copies, since the form's own list records are out
    // of date during editing; the other names come from the form. The index in except is the list
    // being renamed, and -1 matches none.
    const DesignForm &f = m_state.form;
    bool taken = f.form.name == name || f.IsKeptName(name);
    for (const auto &c : f.controls)
        taken = taken || (c.type != kCodeImageList && c.name == name);
    for (size_t i = 0; i < m_lists.size(); ++i)
        taken = taken || (int(i) != except && m_lists[i].name == name);
    return taken ? NameCheck::Duplicate : NameCheck::Ok;
}

NameCheck ImageListEditor::AddList(ControlRec list, const std::string &name)
{
    if (NameCheck check = CheckName(name, -1); check != NameCheck::Ok)
        return check;
    list.name = name;
    m_lists.push_back(std::move(list));
    SelectList(int(m_lists.size()) - 1);
    return NameCheck::Ok;
}

NameCheck ImageListEditor::RenameList(const std::string &name)
{
    // An unchanged name is accepted before CheckName, so a list may keep a name that the check
    // would refuse.
    if (m_list < 0 || m_lists[size_t(m_list)].name == name)
        return NameCheck::Ok;
    if (NameCheck check = CheckName(name, m_list); check != NameCheck::Ok)
        return check;
    m_lists[size_t(m_list)].name = name;
    return NameCheck::Ok;
}

std::string ImageListEditor::DeleteQuestion() const
{
    const ControlRec *l = list();
    if (!l)
        return {};
    std::string question = "Delete the image list " + l->name + "?";
    std::vector<std::string> users;
    const DesignForm &f = m_state.form;
    if (f.form.extra.value1 == l->id)
        users.push_back(f.form.name);
    for (const auto &c : f.controls)
        if (c.type != kCodeImageList && c.extra.value1 == l->id)
            users.push_back(c.name);
    if (!users.empty()) {
        question += "\nIt is used by: ";
        for (size_t i = 0; i < users.size(); ++i)
            question += (i ? ", " : "") + users[i];
    }
    return question;
}

void ImageListEditor::DeleteList()
{
    if (m_list < 0)
        return;
    m_lists.erase(m_lists.begin() + m_list);
    // After index 2 of three lists is deleted, min(2, 1) selects 1; after the only list, min(0,
    // -1) leaves none selected.
    SelectList(std::min(m_list, int(m_lists.size()) - 1));
}

void ImageListEditor::AddImage(const std::string &file)
{
    if (m_list < 0 || file.empty())
        return;
    ExtraData &extra = m_lists[size_t(m_list)].extra;
    EditNameList(extra, &file, extra.imageNames.size());
    m_lastFile = file;
}

void ImageListEditor::ChangeImage(const std::string &file)
{
    if (m_list < 0 || m_image < 0 || file.empty())
        return;
    EditNameList(m_lists[size_t(m_list)].extra, &file, size_t(m_image));
}

void ImageListEditor::RemoveImage()
{
    if (m_list < 0 || m_image < 0)
        return;
    EditNameList(m_lists[size_t(m_list)].extra, nullptr, size_t(m_image));
    m_image = -1;
}

std::vector<std::string> ImageListEditor::ImageTexts() const
{
    std::vector<std::string> texts;
    // Stops at the first empty name, so there can be fewer texts than entries in imageNames.
    if (const ControlRec *l = list())
        for (size_t i = 0; i < l->extra.imageNames.size() && !l->extra.imageNames[i].empty(); ++i)
            texts.push_back(std::string("[").append(std::to_string(i)).append("] ").append(l->extra.imageNames[i]));
    return texts;
}

ImageListEditor::Choice ImageListEditor::Commit(FormEditState &state) const
{
    std::vector<ControlRec> &controls = state.form.controls;
    std::vector<ControlRec> before;
    for (const auto &c : controls)
        if (c.type == kCodeImageList)
            before.push_back(c);
    std::erase_if(controls, [](const ControlRec &c) { return c.type == kCodeImageList; });
    // Looked up only after the lists are gone, so that the form does not go on naming one of them
    // as its current item.
    if (ControlRec *current = state.form.Current(); !current)
        state.form.current.clear();
    controls.insert(controls.end(), m_lists.begin(), m_lists.end());
    auto same = [](const ControlRec &a, const ControlRec &b) {
        return a.id == b.id && a.name == b.name && a.extra == b.extra;
    };
    // Order and number count too: the same lists in another order mark the form as changed.
    if (!std::equal(before.begin(), before.end(), m_lists.begin(), m_lists.end(), same))
        state.modified = state.layoutChanged = true;
    Choice choice;
    if (const ControlRec *l = list()) {
        choice.listId = l->id;
        choice.listName = l->name;
        choice.image = m_image;
    }
    return choice;
}

} // namespace designer
