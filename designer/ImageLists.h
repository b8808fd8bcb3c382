// The image lists of the open form while the image-list dialog edits them: working copies of
// the lists (hidden records of type code 16 whose extra block holds image file names), the
// list and image the user picks, and the form's lists replaced by the copies on OK. Cancel
// just drops the editor: the form is untouched until Commit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "designer/CQhRes.h"

namespace designer {

class ImageListEditor {
public:
    // currentList: the id of the list to select (the first list when none has it);
    // currentImage: the image to select in it, -1 none.
    ImageListEditor(const FormEditState &state, const IdContext &ids, int32_t currentList, int currentImage);

    const std::vector<ControlRec> &lists() const { return m_lists; }
    // The selected list and image; -1 none.
    int selectedList() const { return m_list; }
    int selectedImage() const { return m_image; }
    const ControlRec *list() const { return m_list < 0 ? nullptr : &m_lists[size_t(m_list)]; }
    void SelectList(int index);
    void SelectImage(int index);

    // A new list as the dialog offers it: a fresh record whose id lies above every listed one,
    // named after that id. AddList takes it (under the name the user gave) and selects it.
    ControlRec ProposeNewList() const;
    NameCheck AddList(ControlRec list, const std::string &name);
    NameCheck RenameList(const std::string &name);
    // The question before the selected list goes; it names the items that use the list.
    std::string DeleteQuestion() const;
    // The selected list goes; the one now at its place (or the last) is selected. The items
    // that used it keep its id.
    void DeleteList();

    // The images of the selected list; the file name last added is offered for the next one.
    void AddImage(const std::string &file);
    void ChangeImage(const std::string &file);
    void RemoveImage();
    const std::string &lastFile() const { return m_lastFile; }
    // "[index] file" for each image of the selected list.
    std::vector<std::string> ImageTexts() const;

    struct Choice {
        int32_t listId = 0; // 0: none
        int image = -1;
        std::string listName;
    };
    // OK: the form's lists are taken out of its control list and the copies appended in the
    // dialog's order; the form is marked changed when its lists differ.
    Choice Commit(FormEditState &state) const;

private:
    NameCheck CheckName(const std::string &name, int except) const;

    const FormEditState &m_state;
    IdContext m_ids;
    std::vector<ControlRec> m_lists;
    int m_list = -1, m_image = -1;
    std::string m_lastFile;
};

} // namespace designer
