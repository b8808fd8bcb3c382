// The phone book window: the entries of one book file, created, edited, deleted and dialed
// through the dial dialog; other books of the folder or any book file opened. In dial mode a
// connected call closes it with 1; in select mode OK hands back the chosen entry. The book is
// loaded by the constructor and saved by the destructor, also after Cancel.
#pragma once

#include "serial/phonebook/BookEdit.h"
#include "serial/phonebook/PhoneBook.h"
#include "serial/ui/CDialerDlg.h"

#include "shell/ui/CTemplateDlg.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QTreeWidget;

namespace serial::ui {

struct AgendaOptions {
    DialOptions dial;
    std::string clientIdText;  // shown beside the local phone with the QCOM log-in
    bool threeColumns = false; // the QCOM column (extended option 0x200)
    // The Open dialog for a book file; nullopt when cancelled.
    struct BookChoice {
        std::string title;
        std::filesystem::path start; // the folder it opens, or the file it offers
        std::string pattern;         // the files it lists ("*.dat", the older books' "*.cfg")
    };
    std::function<std::optional<std::filesystem::path>(const BookChoice &)> chooseBook;
};

class CDialAgenda : public app::ui::CTemplateDlg {
public:
    static constexpr unsigned kTemplate = 1000;
    static constexpr int kBooks = 1213, kOpenBook = 1000, kList = 1057, kNew = 1015, kEdit = 1242, kDial = 1241,
                         kDelete = 1244, kManual = 1016, kImport = 5058, kClose = 1243, kLocalPhone = 16003,
                         kClientId = 16004, kQcomGroup = 16005;

    // An empty file is the default book.
    CDialAgenda(std::filesystem::path file, const phonebook::CDialEntry *entry, bool dial, bool selectMode,
                bool quiet, DialerBackend &backend, AgendaOptions options, QWidget *parent);
    ~CDialAgenda() override;

    bool IsConnected() const { return m_bConnected; }
    std::optional<phonebook::CDialEntry> CopySelectedEntry() const { return m_current; }
    const std::filesystem::path &GetPhoneBookFile() const { return m_file; }
    const phonebook::PhoneBook &book() const { return m_book; }

    void OnNewEntry();
    void OnManualDial();
    void OnDialCurrent();
    void OnDeleteEntry();
    void EditOrDialSelected(bool dial);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndAgenda(2); }
    void OnCommand(int id) override;

private:
    bool LoadAgenda();
    bool SaveAgenda();
    void FillBookCombo();
    void OnSelectBook();
    void OnOpenBook();
    void SetupColumns();
    void RefreshList(const phonebook::CDialEntry *entry = nullptr);
    void HideQcomGroup();
    void EndAgenda(int code);
    std::optional<size_t> FindBookEntry(const phonebook::CDialEntry &entry) const;
    std::optional<phonebook::CDialEntry> GetSelectedEntry();
    std::string CurrentDevice() const;
    bool ApplyNewDev(phonebook::CDialEntry &entry, bool dial, bool ask, unsigned templateId = CDialerDlg::kEntryTemplate);
    bool AddEntry(const phonebook::CDialEntry &entry);
    void OnImport();
    QTreeWidget *list() const;
    int columns() const { return m_options.threeColumns ? 3 : 2; }

    std::filesystem::path m_file;
    phonebook::PhoneBook m_book;
    std::optional<phonebook::CDialEntry> m_current;
    DialerBackend &m_backend;
    AgendaOptions m_options;
    bool m_bSelectMode, m_bDialAtStart, m_bQuiet;
    bool m_bNotLoaded = false, m_bNewer = false, m_bConnected = false;
    int m_nSelected = -1;
    std::optional<std::filesystem::path> m_importFile; // the text book last imported
};

} // namespace serial::ui
