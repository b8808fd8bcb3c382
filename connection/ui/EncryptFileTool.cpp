// The encryption file tool's dialogue; see EncryptFileTool.h.
#include "connection/ui/EncryptFileTool.h"

#include "shell/QWSMessageBox.h"
#include "shell/ui/CFileDlg.h"
#include "shell/ui/CGenInput.h"
#include "session/crypt/CSimpleEncript.h"
#include "session/crypt/encrypt_file_tool.h"
#include "session/crypt/key_file.h"
#include "session/crypt/link_algorithm.h"
#include "support/DbgDump.h"
#include "support/ExecuteApp.h"
#include "support/FileCopy.h"
#include "support/StrPrintf.h"

#include <QFileInfo>

#include <algorithm>
#include <filesystem>

namespace connection::ui {

namespace {

// The last source encrypted in this run: the original a later comparison offers.
std::string &rememberedOriginal()
{
    // Built on first use and kept until the program ends, so it outlasts a single call of the
    // tool.
    static std::string path;
    return path;
}

// The key text of this run, kept in memory only.
std::string &rememberedKeyText()
{
    // askKeyText offers this text as the default when the tool is opened again.
    static std::string text;
    return text;
}


// An open or save dialog; empty when cancelled.
std::string pickFile(bool open, const std::string &folder, const std::string &name, QWidget *parent)
{
    app::ui::CFileDlg dialog(open, "", name, "All Files (*)", 0, parent);
    // Only the open dialog insists on an existing file; a target may be a new one.
    if (open)
        dialog.setFileMode(QFileDialog::ExistingFile);
    if (!folder.empty())
        dialog.setDirectory(QString::fromStdString(folder));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.GetPathName();
}

int askAlgorithm(QWidget *parent)
{
    // Asks again until the number lies from kAlgorithmQwsXe to kAlgorithmAes256, both included.
    // Cancel is the only other way out and gives 0, which EncryptFileTool takes as the wish to
    // stop.
    for (;;) {
        app::ui::CGenInput input(int16_t(session::crypt::kAlgorithmAes256), "Encryption Algorithm",
                                 "Please select the encryption algorithm(1-QWS_XE,2-DES,3-3DES,4-AES):",
                                 "Encrypt Algorithm:", app::ui::CGenInput::kNumberTemplate, parent);
        if (input.DoModal() != app::ui::IDOK)
            return 0;
        if (input.m_nValue >= session::crypt::kAlgorithmQwsXe && input.m_nValue <= session::crypt::kAlgorithmAes256)
            return input.m_nValue;
    }
}

// The key text from the user: 1 to 255 characters; empty when cancelled.
std::string askKeyText(QWidget *parent)
{
    for (;;) {
        app::ui::CGenInput input(rememberedKeyText(), "Encryption Key", "Please type the text the key is made from:",
                                 "Key text:", app::ui::CGenInput::kTextTemplate, parent);
        if (input.DoModal() != app::ui::IDOK)
            return {};
        // A text of 255 bytes passes; an empty one or one of 256 brings the question back. The
        // accepted text is stored for the next run and returned in one step.
        if (!input.m_strText.empty() && input.m_strText.size() <= 255)
            return rememberedKeyText() = input.m_strText;
    }
}

// The hex dumps the user looked at, in private temporary files that go with the tool.
struct Dumps {
    std::string original, converted;
    Dumps() = default;
    // A copy would remove the same files a second time, so copying is ruled out.
    Dumps(const Dumps &) = delete;
    Dumps &operator=(const Dumps &) = delete;
    ~Dumps()
    {
        // With an error code the removal does not throw on a file that is gone or still in use,
        // which matters in a destructor.
        std::error_code ec;
        for (const std::string &file : {original, converted})
            if (!file.empty())
                std::filesystem::remove(file, ec);
    }
};

// Asked first: the file's hex dump, written to the dump file (made when empty) and opened with
// the desktop's viewer for text.
void offerDump(const std::string &question, const std::string &file, std::string &dump)
{
    if (app::QWSMessageBox(question, msgbox::kYesNo) != msgbox::kIdYes)
        return;
    // The path stays in the caller's string, so a later dump of the same kind goes to the same
    // file and one removal per kind is enough. The quotes keep a path with blanks together.
    if (FileBinDumper(file, &dump))
        ExecuteApp("\"" + dump + "\"", nullptr, false, 0, "open", nullptr, nullptr, false, nullptr);
}

// One encryption or decryption of a file the user picks; false when nothing was converted.
bool convertOneFile(session::crypt::CSimpleEncript &link, bool encrypt, const FileToolOptions &options, Dumps &dumps,
                    QWidget *parent)
{
    // Leads through source, target, conversion, dumps and comparison. A cancel before the
    // conversion returns false; once the conversion has succeeded the result is true, whatever the
    // user declines afterwards.
    const std::string verb = encrypt ? "encrypt" : "decrypt";
    if (app::QWSMessageBox(StrPrintf("Please select a source file to %s", verb.c_str()), msgbox::kOkCancel) != msgbox::kIdOk)
        return false;
    const std::string source = pickFile(true, options.startFolder, "", parent);
    if (source.empty())
        return false;
    if (app::QWSMessageBox(StrPrintf("Please select a target file in which to %s %s in", verb.c_str(), source.c_str()),
                           msgbox::kOkCancel) != msgbox::kIdOk)
        return false;
    // The target dialog opens in the folder of the source just picked.
    const std::string target = pickFile(false, QFileInfo(QString::fromStdString(source)).path().toStdString(), "",
                                        parent);
    if (target.empty())
        return false;
    const session::crypt::ConvertResult r = session::crypt::ConvertFile(source, target, link, encrypt);
    // The message is shown for success and failure alike, so it comes before the status is tested.
    app::QWSMessageBox(r.message, msgbox::kOk);
    if (!r.status.ok())
        return false;
    offerDump(StrPrintf("Do you wish to view original file '%s'", source.c_str()), source, dumps.original);
    offerDump(StrPrintf("Do you wish to view converted file '%s'", target.c_str()), target, dumps.converted);
    if (encrypt) {
        // Only a successful encryption gets here, so a failed attempt leaves the remembered
        // original alone.
        rememberedOriginal() = source;
        return true;
    }
    if (app::QWSMessageBox(StrPrintf("Do you wish to compare decrypted file '%s' with the original file?", target.c_str()),
                           msgbox::kYesNo) != msgbox::kIdYes)
        return true;
    if (app::QWSMessageBox("Please select the original file...", msgbox::kOkCancel) != msgbox::kIdOk)
        return true;
    // The last encrypted source is offered as the name, but the user may pick another file or,
    // after a restart, has to.
    const std::string original = pickFile(true, "", rememberedOriginal(), parent);
    if (original.empty())
        return true;
    // The comparison only informs the user: a difference does not change the result, because the
    // file was converted.
    const bool same = CmpFiles(target, original);
    app::QWSMessageBox(StrPrintf(same ? "OK\nDecrypted file '%s'\nis IDENTICAL to\noriginal file '%s"
                                      : "Error\nDecrypted file '%s'\nis DIFERENT to\noriginal file '%s",
                                 target.c_str(), original.c_str()),
                       msgbox::kOk);
    return true;
}

} // namespace

// Asks for algorithm and key once, then converts files until the user cancels. Cancelling either
// of these questions returns true, and a key or cipher that cannot be set up returns false. After
// that the result is that of the last conversion tried, or false if there was none.
bool EncryptFileTool(const FileToolOptions &options, QWidget *parent)
{
    const int algorithm = askAlgorithm(parent);
    if (algorithm == 0)
        return true;
    const std::string keyText = askKeyText(parent);
    if (keyText.empty())
        return true;
    std::vector<uint8_t> key;
    if (!session::crypt::makeToolKey(keyText, key).ok())
        return false;
    // The zeroed key is a test of the ciphers, never a choice outside the debug option.
    if (options.encryptionDebug && app::QWSMessageBox("OK to use a 64 bytes zeroed key?",
                                                      msgbox::kYesNo | msgbox::kDefButton2) == msgbox::kIdYes) {
        // Replaces the key made from the text, its length included, so it has to happen before
        // SetKey.
        key.assign(session::crypt::kKeyFileKeyLength, 0);
    }
    session::crypt::CSimpleEncript link;
    // The algorithm is selected first; if that fails, SetKey is not called.
    if (!link.SelectAlgorithm(uint16_t(algorithm)).ok() || !link.SetKey(key).ok())
        return false;
    // From here on the conversions work through link alone, so the local key is overwritten once
    // SetKey has succeeded.
    std::fill(key.begin(), key.end(), 0);
    bool result = false;
    // Declared outside the loop so that the dump files last through all conversions, and a viewer
    // opened for one can stay open while the next runs.
    Dumps dumps;
    for (;;) {
        const int answer = app::QWSMessageBox("YES for encryption test. NO for decryption test", msgbox::kYesNoCancel);
        if (answer != msgbox::kIdYes && answer != msgbox::kIdNo)
            break;
        // Each round replaces the result: a success followed by a round cancelled at the source
        // dialog ends as false.
        result = convertOneFile(link, answer == msgbox::kIdYes, options, dumps, parent);
    }
    return result;
}

} // namespace connection::ui
