// What the web update shows and asks, behind an interface: the library's dialogs implement
// it (WebUpdateDialogs.h), tests give a scripted one. All of it runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CProduct;

namespace support::web {

struct ContactData;

// The progress box of one download.
class DownloadBox {
public:
    virtual ~DownloadBox() = default;
    virtual void Progress(uint64_t done, uint64_t total) = 0;
};

class WebUpdateUi {
public:
    virtual ~WebUpdateUi() = default;
    // A message box of the library (msgbox:: type bits); the answer (msgbox::kId...).
    virtual int Ask(const std::string &text, unsigned type) = 0;
    // The box of an interactive query while the list is fetched.
    virtual void ShowSearching(bool on) = 0;
    // The product dialog over the products offered: the user ticks them (m_bSelected) and
    // may change configuration flag 1; msgbox::kIdOk or kIdCancel.
    virtual int ChooseProducts(const std::vector<CProduct *> &products, uint32_t &configuration) = 0;
    // The update form; false when the user cancels.
    virtual bool UpdateForm(ContactData &contact) = 0;
    // A download's progress box, offset pixels right and down from the normal place; cancel
    // runs when the user presses its Cancel.
    virtual std::unique_ptr<DownloadBox> OpenDownloadBox(const CProduct &product, int offset,
                                                         std::function<void()> cancel) = 0;
    // Lets the user keep a copy of a downloaded file somewhere else; true when it was copied.
    virtual bool SaveFileCopyAs(const std::string &file) = 0;
};

} // namespace support::web
