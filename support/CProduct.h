// One product of the web update: what the signed update list offers (version, size, SHA-256,
// download address, texts), what this machine has installed, and the product's state in the
// registry between runs ("Prompt" ... "Refused"), so that an interrupted download, a staged
// installation or a declined version is remembered.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace support::web {
class UpdateList;
}

class QSC_INET_API CProduct {
public:
    enum Status : int { kPrompt = 0, kDownloading, kDownloaded, kInstalling, kComplete, kRefused };
    enum Platform : int { kWindows = 0, kOrvex = 1 };
    static constexpr const char *kStatusNames[] = {"Prompt", "Downloading", "Downloaded",
                                                   "Installing", "Complete", "Refused"};

    explicit CProduct(std::string_view app);
    // A record of the product, loaded from the registry and then from the list (none: the
    // registry alone).
    CProduct(std::string_view app, std::string_view name, const support::web::UpdateList *list);

    bool RetrieveData(const support::web::UpdateList *list);
    void LoadProduct();
    void SaveProduct() const;
    void SaveStatus() const;
    void ChangeStatus(Status status);
    // "Complete" for the product: its new version has run.
    static void ResetStatus(std::string_view product, std::string_view app);

    // A result whose post was not delivered yet; false when none is stored.
    bool LoadDLoadData(int &code);
    void SaveDLoadData(bool posted, int code);

    void UserRefused() { ChangeStatus(kRefused); }
    void PromptUser() { ChangeStatus(kPrompt); }
    bool IsAvailableFromThisCountry() const { return m_bCountryOk; }
    bool SetCountryAvailability();
    // The offered version is above the installed one, the two compared in one form.
    bool IsNewer() const;
    // Newer than the installed one, offered in this country, for this platform, and signed
    // with its size and SHA-256.
    bool IsProductAvailable() const;
    const char *GetProdType();
    // The local file: the private temporary folder, then the product and the address's last
    // name component, with anything but letters, digits, '.', '-' and '_' as '_'; false (no
    // name) for an address without a file name.
    bool SetupLocalName(std::string_view url);
    // The version text "%u.%02u.%02u" of the offered version.
    std::string VersionText() const;

    std::string m_name;
    std::string m_date;
    uint32_t m_size = 0;
    std::string m_sha256;
    std::string m_download;
    std::string m_relNotes;
    std::string m_description;
    std::string m_localFile;
    uint32_t m_version = 0;
    uint32_t m_installed = 0;
    bool m_bSelected = false;
    int m_rcode = 0;
    Status m_status = kPrompt;
    Platform m_platform = kWindows;
    bool m_bDownloading = false;
    std::string m_country = "all";
    bool m_bCountryOk = true;
    // A product of the host's platform may be downloaded (the web update's debug switch).
    bool m_bOtherPlatformAllowed = false;
    std::string m_app;
    bool m_bAskedResume = false;
    bool m_bAskedInstall = false;
    std::string m_message;

private:
    bool readList(const support::web::UpdateList &list);
    std::string readText(std::string_view value) const;
    uint32_t readNumber(std::string_view value) const;
    void writeText(std::string_view value, std::string_view text) const;
    void writeNumber(std::string_view value, uint32_t number) const;
};
