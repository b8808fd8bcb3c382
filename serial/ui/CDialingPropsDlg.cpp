// The dialing-properties dialog; see CDialingPropsDlg.h.
#include "serial/ui/CDialingPropsDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace serial::ui {

namespace {

QString qs(const std::string &s) { return QString::fromStdString(s); }
std::string ss(const QLineEdit *e) { return e->text().trimmed().toStdString(); }

// Gives the widget its control number as the object name and hands the same pointer back, so
// creation and naming fit in one expression. kArea, for example, becomes the name "1006", by which
// findChild can look the field up.
template <class W> W *named(W *w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

// The pattern has to match the whole text, and its lower bound of 0 keeps an empty field valid.
// The validator is a child of its field, so the two are destroyed together.
QLineEdit *digitsEdit(int id, const QString &pattern)
{
    auto *e = named(new QLineEdit, id);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    return e;
}

} // namespace

CDialingPropsDlg::CDialingPropsDlg(DialingPlaces places, std::vector<Country> countries, QWidget *parent)
    : QDialog(parent), m_places(std::move(places)), m_countries(std::move(countries))
{
    setWindowTitle(QStringLiteral("Dialing Properties"));
    // Show and Take index the list without checking it, so there must be at least one place from
    // here on. OnRemove keeps the same rule.
    if (m_places.places.empty())
        m_places.places.emplace_back();
    m_list = named(new QComboBox, kLocations);
    auto *add = named(new QPushButton(QStringLiteral("&New")), kNew);
    auto *remove = named(new QPushButton(QStringLiteral("&Remove")), kRemove);
    auto *top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addWidget(add);
    top->addWidget(remove);

    m_name = named(new QLineEdit, kName);
    m_country = named(new QComboBox, kCountry);
    // The code travels as item data: Show searches for it and Take reads it back, so the label can
    // change freely. A country named Spain with code 34 reads "Spain (34)".
    for (const Country &c : m_countries)
        m_country->addItem(QStringLiteral("%1 (%2)").arg(qs(c.name)).arg(c.code), c.code);
    m_area = digitsEdit(kArea, QStringLiteral("[0-9]{0,8}"));
    // What a switchboard asks first: digits, '*', '#' and the pause ','.
    m_outsideLocal = digitsEdit(kOutsideLocal, QStringLiteral("[0-9*#,]{0,8}"));
    m_outsideLong = digitsEdit(kOutsideLong, QStringLiteral("[0-9*#,]{0,8}"));
    m_international = digitsEdit(kInternational, QStringLiteral("[0-9]{0,6}"));
    m_longDistance = digitsEdit(kLongDistance, QStringLiteral("[0-9]{0,6}"));
    m_card = named(new QLineEdit, kCard);
    m_tone = named(new QRadioButton(QStringLiteral("&Tone")), kTone);
    m_pulse = named(new QRadioButton(QStringLiteral("&Pulse")), kPulse);
    // No button group is needed: both buttons end up as children of the dialog, and Qt makes
    // sibling radio buttons exclusive.
    auto *dialing = new QHBoxLayout;
    dialing->addWidget(m_tone);
    dialing->addWidget(m_pulse);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Location &name:"), m_name);
    form->addRow(QStringLiteral("&Country:"), m_country);
    form->addRow(QStringLiteral("&Area code:"), m_area);
    form->addRow(QStringLiteral("Outside line for &local calls:"), m_outsideLocal);
    form->addRow(QStringLiteral("Outside line for l&ong distance:"), m_outsideLong);
    form->addRow(QStringLiteral("&International prefix:"), m_international);
    form->addRow(QStringLiteral("Long &distance prefix:"), m_longDistance);
    form->addRow(QStringLiteral("Dial using:"), dialing);
    form->addRow(QStringLiteral("Calling c&ard:"), m_card);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialingPropsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDialingPropsDlg::reject);
    // The widgets were created without a parent. Adding the rows to this layout makes them
    // children of the dialog, which then deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The list is filled and the first place shown before the handler is connected. Adding the
    // first item already changes the index, and Take would then store the still empty fields.
    for (const DialingPlace &p : m_places.places)
        m_list->addItem(qs(p.location.name));
    m_list->setCurrentIndex(int(m_places.current < m_places.places.size() ? m_places.current : 0));
    Show(size_t(m_list->currentIndex()));
    // The list has already moved when this runs, but m_places.current still names the old place.
    // Going from 0 to 2, Take stores the fields into place 0, then Show(2) makes 2 current. The
    // other way round the edits would be overwritten.
    connect(m_list, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        Take();
        Show(size_t(index));
    });
    connect(add, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
}

// Makes the place current and loads the fields from it, storing nothing, so edits worth keeping
// must go through Take first. The index must be valid.
void CDialingPropsDlg::Show(size_t index)
{
    m_places.current = index;
    const DialingPlace &p = m_places.places[index];
    m_name->setText(qs(p.location.name));
    // A country that is not in the list gives -1, which leaves the box blank; Take then keeps the
    // stored code.
    const int country = m_country->findData(p.location.country);
    m_country->setCurrentIndex(country);
    m_area->setText(qs(p.location.areaCode));
    m_outsideLocal->setText(qs(p.outsideLocal));
    m_outsideLong->setText(qs(p.outsideLongDistance));
    m_international->setText(qs(p.internationalPrefix));
    m_longDistance->setText(qs(p.longDistancePrefix));
    m_card->setText(qs(p.location.callingCard));
    (p.pulse ? m_pulse : m_tone)->setChecked(true);
}

// The fields into the shown location.
void CDialingPropsDlg::Take()
{
    DialingPlace &p = m_places.places[m_places.current];
    // A blank name is ignored, so the place keeps its old one.
    if (const std::string name = ss(m_name); !name.empty())
        p.location.name = name;
    if (m_country->currentIndex() >= 0)
        p.location.country = m_country->currentData().toUInt();
    p.location.areaCode = ss(m_area);
    p.outsideLocal = ss(m_outsideLocal);
    p.outsideLongDistance = ss(m_outsideLong);
    p.internationalPrefix = ss(m_international);
    p.longDistancePrefix = ss(m_longDistance);
    p.location.callingCard = ss(m_card);
    p.pulse = m_pulse->isChecked();
    // While the flag is set the list's handler returns at once, so relabelling the entry cannot
    // re-enter Take.
    m_filling = true;
    m_list->setItemText(int(m_places.current), qs(p.location.name));
    m_filling = false;
}

// Stores the fields first, so the new place starts as a copy of what is on screen, with only the
// name replaced. With two places the copy is called "New Location 3".
void CDialingPropsDlg::OnNew()
{
    Take();
    DialingPlace place = m_places.places[m_places.current];
    place.location.name = "New Location " + std::to_string(m_places.places.size() + 1);
    m_places.places.push_back(place);
    m_filling = true;
    m_list->addItem(qs(place.location.name));
    m_list->setCurrentIndex(m_list->count() - 1);
    m_filling = false;
    Show(m_places.places.size() - 1);
}

void CDialingPropsDlg::OnRemove()
{
    // The last location stays: a number is always dialled from somewhere.
    if (m_places.places.size() < 2)
        return;
    // Take is not called, since the fields belong to the place being removed. The handler must be
    // off too: it would write those fields into the place that moved into this index, or past the
    // end.
    const size_t gone = m_places.current;
    m_places.places.erase(m_places.places.begin() + std::ptrdiff_t(gone));
    m_filling = true;
    m_list->removeItem(int(gone));
    // The next place moves up into the gap, or the new last one is taken. Of three places,
    // removing index 0 shows 0 and removing index 2 shows 1.
    const size_t shown = std::min(gone, m_places.places.size() - 1);
    m_list->setCurrentIndex(int(shown));
    m_filling = false;
    Show(shown);
}

// The place on screen has not been stored yet, so it is taken before the dialog closes.
void CDialingPropsDlg::accept()
{
    Take();
    QDialog::accept();
}

} // namespace serial::ui
