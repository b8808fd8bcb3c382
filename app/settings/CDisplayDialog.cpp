// The display settings dialog; see CDisplayDialog.h.
#include "app/settings/CDisplayDialog.h"

#include "shell/COrvexwsAppCore.h"
#include "app/widgets/DialogBanner.h"
#include "app/settings/SettingsStrings.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstdlib>

namespace app::ui {

namespace {

// Edits a copy of a profile's display values, partly through members in the form the controls
// need. The constructor turns the profile's values into radio indexes and a positive font size,
// DoDataExchange moves and range-checks them, and OnOK turns them back. The caller then reads the
// result through values(), while the mappings and the class's modes go straight to the
// application's options.
constexpr HelpPair kHelpIds[] = {{1000, 0x30065}, {1001, 0x30065}, {1136, 0x30066}, {1141, 0x30067}, {2000, 0x30068}};

constexpr int kTitleText = 1014, kFixedTitle = 1013, kLook = 1265;
// The size shown for a font that leaves its height to the font mapper.
constexpr uint32_t kDefaultFontSize = 16;

} // namespace

// The font height loses its sign for display: -20 is shown as 20, and 0 as 16. The title mode is
// clamped to 0 to 3 so that it can serve as a radio index.
CDisplayDialog::CDisplayDialog(COrvexwsAppCore &app, const session::profile::DisplayValues &values, QWidget *parent,
                               std::function<void()> openLook)
    : CGeneralDlg((RegisterSettingsStrings(), tpl::kDisplay), kHelpIds, parent), m_app(app),
      m_openLook(std::move(openLook)), m_values(values),
      m_face(values.font.faceName), m_cols(values.cols), m_rows(values.rows),
      m_fontSize(values.font.height ? uint32_t(std::abs(values.font.height)) : kDefaultFontSize),
      m_modeChoice(values.modeDisplay ? 0 : 1),
      m_blockChoice(values.blockMode ? 1 : 0), m_titleChoice(std::clamp(values.titleMode, 0, 3))
{
    // The two mappings come from the application's options and replace what the passed values
    // held.
    m_values.semiGraphicsMapping = app.IsGenOptionOn(0x100);
    m_values.controlsMapping = app.IsGenOptionOn(0x200);
    // A class that is neither of the first two is the third.
    const auto *found = std::find(kTerminalClasses.begin(), kTerminalClasses.begin() + 2, values.terminalClass);
    // The search covers two entries and its end is index 2: 90 gives 0, 180 gives 1, and 210 or an
    // unlisted value gives 2.
    m_classChoice = int(found - kTerminalClasses.begin());
    if (auto *fonts = item<QComboBox>(1136)) {
        // The user can type a family that is not in the list, and NoInsert keeps the typed name
        // from being added to it.
        fonts->setEditable(true);
        fonts->setInsertPolicy(QComboBox::NoInsert);
        for (const QString &family : QFontDatabase::families())
            if (QFontDatabase::isFixedPitch(family))
                fonts->addItem(family);
    }
    // The font as first shown is remembered, so that OnOK can tell whether the user changed it.
    m_shownFace = m_face;
    m_shownSize = m_fontSize;
    if (QWidget *title = GetDlgItem(kTitleText))
        title->installEventFilter(this);
}

bool CDisplayDialog::OnInitDialog()
{
    CGeneralDlg::OnInitDialog();
    if (QWidget *adjust = GetDlgItem(1141))
        adjust->setEnabled(!m_app.m_model.m_bFullScreen);
    if (QWidget *look = GetDlgItem(kLook))
        look->setEnabled(bool(m_openLook));
    AttachTopBanner(this, ids::kDisplayTitle, QStyle::SP_DesktopIcon);
    return true;
}

// The check boxes and the fixed title are bound directly to m_values; the other fields go through
// members that OnOK converts.
void CDisplayDialog::DoDataExchange(DataExchange &dx)
{
    DDX_Text(dx, 1136, m_face);
    DDX_Text(dx, 1138, m_fontSize);
    DDV_MinMax(dx, 1138, m_fontSize, 4, 144);
    DDX_Text(dx, 1000, m_cols);
    // The limit of 256 for columns and rows keeps the 16-bit casts in OnOK free of loss.
    DDV_MinMax(dx, 1000, m_cols, 1, 256);
    DDX_Text(dx, 1001, m_rows);
    DDV_MinMax(dx, 1001, m_rows, 1, 256);
    DDX_Radio(dx, 1015, m_modeChoice);
    DDX_Radio(dx, 1016, m_blockChoice);
    DDX_Check(dx, 1019, m_values.coupleH);
    DDX_Check(dx, 1018, m_values.coupleV);
    DDX_Check(dx, 1141, m_values.fontAdjust);
    DDX_Radio(dx, 1008, m_titleChoice);
    DDX_Text(dx, kTitleText, m_values.fixedTitle);
    DDX_Check(dx, 1151, m_values.semiGraphicsMapping);
    DDX_Check(dx, 20074, m_values.controlsMapping);
    DDX_Radio(dx, 2000, m_classChoice);
}

bool CDisplayDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Typing a title chooses the fixed title.
    if (event->type() == QEvent::FocusIn && watched == GetDlgItem(kTitleText))
        if (auto *fixed = item<QRadioButton>(kFixedTitle))
            fixed->setChecked(true);
    // The event is passed on, so the title field still receives its focus normally.
    return CGeneralDlg::eventFilter(watched, event);
}

void CDisplayDialog::OnCommand(int id)
{
    // Choosing the fixed title moves the focus to its text, ready to be overtyped. That is the
    // reverse of eventFilter, where focusing the text chooses the button.
    if (id == kFixedTitle) {
        if (auto *title = item<QLineEdit>(kTitleText)) {
            title->setFocus();
            title->selectAll();
        }
        return;
    }
    if (id == kLook && m_openLook) {
        m_openLook();
        return;
    }
    CGeneralDlg::OnCommand(id);
}

void CDisplayDialog::OnOK()
{
    // If the exchange fails, the dialog stays open and the application's options are untouched.
    if (!UpdateData(true))
        return;
    session::profile::DisplayValues &v = m_values;
    // An untouched font keeps its exact stored form. A height of 0, shown as 16, stays 0 instead
    // of becoming -16.
    if (m_face != m_shownFace || m_fontSize != m_shownSize) {
        // The name is cut to one less than the face size, which leaves room for the terminating
        // zero. A negative height asks for the character height, and width 0 lets the font mapper
        // choose a fitting width.
        v.font.faceName = m_face.substr(0, session::profile::LogFont::kFaceSize - 1);
        v.font.height = -int32_t(m_fontSize);
        v.font.width = 0;
    }
    v.cols = uint16_t(m_cols);
    v.rows = uint16_t(m_rows);
    v.modeDisplay = m_modeChoice != 1;
    v.blockMode = m_blockChoice == 1;
    v.titleMode = std::max(m_titleChoice, 0);
    // The clamp keeps the array index valid even if no class is chosen.
    const int16_t terminalClass = kTerminalClasses[size_t(std::clamp(m_classChoice, 0, 2))];
    // The monochrome and mapping options are touched only when the class changes, so OK with the
    // same class keeps them as they are.
    if (terminalClass != v.terminalClass) {
        v.terminalClass = terminalClass;
        // Class 90 is the monochrome terminal with attribute mapping.
        m_app.SetGenOption(gen::kMonochromeMode | gen::kAttrMappingMode, terminalClass == 90);
    }
    m_app.SetGenOption(0x100, v.semiGraphicsMapping);
    m_app.SetGenOption(0x200, v.controlsMapping);
    EndDialog(IDOK);
}

} // namespace app::ui
