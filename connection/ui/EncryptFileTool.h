// The encryption file tool of the diagnostics: files encrypted into link-encryption frames or
// decrypted back with a key made from a text the user gives, and a decrypted file compared
// with its original.
#pragma once

#include <string>

class QWidget;

namespace connection::ui {

struct FileToolOptions {
    // "EncryptionDBG": the tool may use a zeroed 64-byte key.
    bool encryptionDebug = false;
    // Where the source file dialogs start.
    std::string startFolder;
};

// True when the algorithm question was cancelled; otherwise the result of the last file step
// (false when no file was converted).
bool EncryptFileTool(const FileToolOptions &options, QWidget *parent = nullptr);

} // namespace connection::ui
