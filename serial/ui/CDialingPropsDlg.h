// The dialing-properties dialog: the list of dialing locations, each with its name, country,
// area code, the prefixes that leave the area and the country, the outside-line prefixes for
// local and for other calls, tone or pulse and the calling card; new locations are added and
// unused ones removed. It edits a copy; the caller takes places() after OK.
#pragma once

#include "serial/ui/DialingPlaces.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace serial::ui {

class CDialingPropsDlg : public QDialog {
public:
    // Controls by number as object name.
    static constexpr int kLocations = 1009, kNew = 1010, kRemove = 1011, kName = 1012, kCountry = 1000,
                         kArea = 1006, kOutsideLocal = 1013, kOutsideLong = 1014, kInternational = 1015,
                         kLongDistance = 1016, kTone = 1017, kPulse = 1018, kCard = 1007;

    CDialingPropsDlg(DialingPlaces places, std::vector<Country> countries, QWidget *parent = nullptr);

    const DialingPlaces &places() const { return m_places; }
    void accept() override;

private:
    void Show(size_t index);
    void Take();
    void OnNew();
    void OnRemove();

    DialingPlaces m_places;
    std::vector<Country> m_countries;
    QComboBox *m_list = nullptr, *m_country = nullptr;
    QLineEdit *m_name = nullptr, *m_area = nullptr, *m_outsideLocal = nullptr, *m_outsideLong = nullptr,
              *m_international = nullptr, *m_longDistance = nullptr, *m_card = nullptr;
    QRadioButton *m_tone = nullptr, *m_pulse = nullptr;
    bool m_filling = false;
};

} // namespace serial::ui
