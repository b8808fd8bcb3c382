// A dialog built from its template table (DialogTemplate.h): the controls by id, the dialog's
// data exchange with the members of the derived class, its opening, OK and Cancel, and the
// result of its modal run. The base of every dialog of the shell.
#pragma once

#include "shell/ui/DialogTemplate.h"

#include <QDialog>

#include <cstdint>
#include <map>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QTimer;

namespace app::ui {

// One pass of the data exchange: into the controls (saving false) or out of them.
class DataExchange {
public:
    explicit DataExchange(bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate) {}
    const bool m_bSaveAndValidate;
    // Set by the first control whose text could not be taken; later controls are skipped.
    bool failed = false;
};

class CTemplateDlg : public QDialog {
public:
    // A template that does not exist gives an empty dialog (its controls are all missing).
    CTemplateDlg(unsigned templateId, QWidget *parent);

    // Runs the dialog modally: IDOK, IDCANCEL or what EndDialog was given.
    virtual int DoModal();
    void EndDialog(int result);

    unsigned templateId() const { return m_templateId; }
    QWidget *GetDlgItem(int id) const;
    template <class T> T *item(int id) const { return qobject_cast<T *>(GetDlgItem(id)); }
    void SetDlgItemText(int id, const std::string &text);
    std::string GetDlgItemText(int id) const;

    // False when a control's text could not be taken (the control then has the focus).
    bool UpdateData(bool saveAndValidate);

    // The dialog's own conversion of the template's dialog units.
    QRect dialogUnitsToPixels(int x, int y, int cx, int cy) const;

protected:
    // Runs once, when the dialog is first shown: the data exchange into the controls.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange &dx) { (void)dx; }
    virtual void OnOK();
    virtual void OnCancel();
    // A button other than OK and Cancel was pressed.
    virtual void OnCommand(int id) { (void)id; }

    // A word-wrapped label whose text needs more lines than its template gives: the dialog
    // grows by them, the controls below the label moving down, up to most of the screen's
    // height; a text longer still scrolls inside the label's place.
    void GrowLabelToText(int id);

    // Closes the dialog as if OK was pressed once the application's dialog time-out (the
    // "/TIMEOUT=" seconds) has run out, writing the trace text first; nothing without one.
    void CloseAfterDialogTimeout(const char *traceText);

    // The exchange of one control; each does nothing when the template has no such control.
    void DDX_Text(DataExchange &dx, int id, std::string &value);
    void DDX_Text(DataExchange &dx, int id, int16_t &value);
    void DDX_Text(DataExchange &dx, int id, uint32_t &value);
    void DDX_Check(DataExchange &dx, int id, int &value);
    void DDX_Check(DataExchange &dx, int id, bool &value);
    void DDX_CBIndex(DataExchange &dx, int id, int &value);
    // The checked choice of the radio group that begins with firstId (-1: none).
    void DDX_Radio(DataExchange &dx, int firstId, int &value);
    // After taking a number: refuses it outside min..max.
    void DDV_MinMax(DataExchange &dx, int id, long long value, long long min, long long max);
    // The radios firstId .. firstId + count - 1: the index of the checked one (unchanged when
    // none is checked).
    void DDX_Radio(DataExchange &dx, int firstId, int count, int &index);

    void showEvent(QShowEvent *event) override;
    // A dialog that stands as a page inside another (a sheet's page) leaves Enter and Esc to the
    // window around it, whose OK and Cancel they mean; Qt's dialog would take them itself.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build(const DlgTemplate &t);
    void addControl(const DlgItem &item);
    // Refuses the exchange at this control: the notice, the control focused.
    void failAt(DataExchange &dx, int id, const std::string &notice);

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    unsigned m_templateId;
    std::map<int, QWidget *> m_controls;
    QTimer *m_timeout = nullptr;
    QButtonGroup *m_radioGroup = nullptr; // the group the next Radio joins
    QLineEdit *m_lastEdit = nullptr;      // the field the next UpDown steps
    bool m_initialised = false;
    int m_baseX = 6, m_baseY = 13;
};

} // namespace app::ui
