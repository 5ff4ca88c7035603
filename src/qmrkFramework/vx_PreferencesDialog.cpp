#include "vx_PreferencesDialog.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QMessageBox>
#include <QRegularExpression>
#include <QWindow>

#include <optional>

#include "ui_vx_PreferencesDialog.h"
#include "vx_Application.h"
#include "vx_LocaleNumbers.h"
#include "vx_Settings.h"

namespace {

void showThreshold(QLineEdit* edit, double value) { edit->setText(vx_numberText(value, 1)); }

// The threshold a typed text gives: a positive number in the interface language's form ("4,5" in
// German) or with a point; none for any other text, of which no part is taken.
std::optional<double> typedThreshold(const QString& text)
{
    const std::optional<double> v = vx_numberFromText(text);
    return v && *v > 0.0 ? v : std::nullopt;
}

// Selects the entry whose item data equals value, else the one of fallback; else leaves it.
void selectByData(QComboBox* box, const QVariant& value, const QVariant& fallback)
{
    int i = box->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0) i = box->findData(fallback, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) box->setCurrentIndex(i);
}

struct Language
{
    const char* code;
    const char* name;
};
const Language cLanguages[] = {
    {"en", QT_TRANSLATE_NOOP("vx_PreferencesDialog", "english")},
    {"de", QT_TRANSLATE_NOOP("vx_PreferencesDialog", "german")},
    {"fr", QT_TRANSLATE_NOOP("vx_PreferencesDialog", "french")},
    {"it", QT_TRANSLATE_NOOP("vx_PreferencesDialog", "italian")},
    {"es", QT_TRANSLATE_NOOP("vx_PreferencesDialog", "spanish")},
    {"ja", QT_TRANSLATE_NOOP("vx_PreferencesDialog", "japanese")},
    {"ru", QT_TRANSLATE_NOOP("vx_PreferencesDialog", "russian")},
    {"zh", QT_TRANSLATE_NOOP("vx_PreferencesDialog", "chinese")},
};

} // namespace

vx_PreferencesDialog::vx_PreferencesDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(new Ui_vx_PreferencesDialog), m_languageAtOpening(vx_Settings::instance()->language())
{
    ui->setupUi(this);
    ui->lblNumberMessage->hide();
    ui->lblThresholdOrder->hide();

    connect(ui->ledColorDeltaEThreshLower, &QLineEdit::textEdited, this,
            &vx_PreferencesDialog::catchEditedColorDeltaEThresholdLower);
    connect(ui->ledColorDeltaEThreshUpper, &QLineEdit::textEdited, this,
            &vx_PreferencesDialog::catchEditedColorDeltaEThresholdUpper);
    connect(ui->ledNeutralDeltaEThresh, &QLineEdit::textEdited, this,
            &vx_PreferencesDialog::catchEditedNeutralDeltaEThreshold);
    connect(ui->ledNeutralLightThresh, &QLineEdit::textEdited, this,
            &vx_PreferencesDialog::catchEditedNeutralLightThreshold);
    connect(ui->ledNeutralChromaThresh, &QLineEdit::textEdited, this,
            &vx_PreferencesDialog::catchEditedNeutralChromaThreshold);
    connect(ui->ledOverallDeltaEThresh, &QLineEdit::textEdited, this,
            &vx_PreferencesDialog::catchEditedOverallDeltaEThreshold);
    // A text that is not a positive number stays as typed until editing finishes.
    connect(ui->ledColorDeltaEThreshLower, &QLineEdit::editingFinished, this,
            &vx_PreferencesDialog::updateColorDeltaEThresholdLower);
    connect(ui->ledColorDeltaEThreshUpper, &QLineEdit::editingFinished, this,
            &vx_PreferencesDialog::updateColorDeltaEThresholdUpper);
    connect(ui->ledNeutralDeltaEThresh, &QLineEdit::editingFinished, this,
            &vx_PreferencesDialog::updateNeutralDeltaEThreshold);
    connect(ui->ledNeutralLightThresh, &QLineEdit::editingFinished, this,
            &vx_PreferencesDialog::updateNeutralLightThreshold);
    connect(ui->ledNeutralChromaThresh, &QLineEdit::editingFinished, this,
            &vx_PreferencesDialog::updateNeutralChromaThreshold);
    connect(ui->ledOverallDeltaEThresh, &QLineEdit::editingFinished, this,
            &vx_PreferencesDialog::updateOverallDeltaEThreshold);
    connect(ui->cbbLanguage, QOverload<int>::of(&QComboBox::activated), this,
            &vx_PreferencesDialog::catchActivatedLanguage);
    connect(ui->cbbPickerRadius, QOverload<int>::of(&QComboBox::activated), this,
            &vx_PreferencesDialog::catchActivatedPickerRadius);
    connect(ui->cbbPickerValues, QOverload<int>::of(&QComboBox::activated), this,
            &vx_PreferencesDialog::catchActivatedPickerValues);

    updateColorDeltaEThresholdLower();
    updateColorDeltaEThresholdUpper();
    updateNeutralDeltaEThreshold();
    updateNeutralLightThreshold();
    updateNeutralChromaThreshold();
    updateOverallDeltaEThreshold();
    showThresholdOrder();
    fillLanguage();
    updateLanguage();
    fillPickerRadius();
    updatePickerRadius();
    fillPickerValues();
    updatePickerValues();
    // Presses and keys reach the dialog's window before its fields and buttons (eventFilter).
    qApp->installEventFilter(this);
}

// A refused text holds the window open for the press or key that ended its editing (a click on
// OK, Return), so that the note below the fields is seen; any later press or key in the window
// finds the note already shown, and OK acts on its first click. The window gets each press and
// key before the field loses the focus to it.
bool vx_PreferencesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_numberRefused && watched->isWindowType() && watched == windowHandle()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
        m_numberRefused = false;
    return QDialog::eventFilter(watched, event);
}

// Closed while its fields are whole: a field being edited ends its editing as the window hides,
// and the handling of that reads the fields (the base class would hide it only after they went).
vx_PreferencesDialog::~vx_PreferencesDialog()
{
    hide();
    delete ui;
}

// Each keystroke that leaves a positive number stores it at once, so that the quality view follows;
// one that leaves any other text ("4,5x", "abc", an emptied field) brings back the value the field
// had when the editing began, so that no part of such a text is kept. When the editing finishes
// the field shows the stored value, and a text that was no number is told below the fields.
void vx_PreferencesDialog::editThreshold(QLineEdit* edit, const QString& text, double (vx_Settings::*getter)(),
                                         void (vx_Settings::*setter)(double), void (vx_PreferencesDialog::*edited)())
{
    vx_Settings* settings = vx_Settings::instance();
    if (!m_valuesBeforeEditing.contains(edit)) m_valuesBeforeEditing.insert(edit, (settings->*getter)());
    const std::optional<double> typed = typedThreshold(text);
    const double value = typed ? *typed : m_valuesBeforeEditing.value(edit);
    if (typed) hideNumberMessage();
    if (value == (settings->*getter)()) return;
    (settings->*setter)(value);
    showThresholdOrder();
    emit(this->*edited)();
}

// The colour classes of the quality view take green first: with its limit above the red one the
// patches between are shown green, not red, and none yellow. Such limits are kept as typed (the
// user may be on the way to raising the red one too), and the note says so while they stand.
void vx_PreferencesDialog::showThresholdOrder()
{
    vx_Settings* settings = vx_Settings::instance();
    const double green = settings->colorDeltaEThresholdLower();
    const double red = settings->colorDeltaEThresholdUpper();
    ui->lblThresholdOrder->setVisible(green > red);
    ui->lblThresholdOrder->setText(
        green > red ? tr("Green until %1 lies above red from %2: color patches from %2 to %1 are shown green, not red. "
                         "Set the green limit below the red one.")
                          .arg(vx_numberText(green, 1), vx_numberText(red, 1))
                    : QString());
    fitNotes();
}

// A note's wrapped lines need a height the layout knows only at the window's width: its minimum
// asks for less, and the window would cut the note. The window grows to show the notes whole.
void vx_PreferencesDialog::fitNotes()
{
    QLayout* fields = layout();
    if (!fields) return;
    fields->activate();
    const int needed = fields->hasHeightForWidth() ? fields->totalHeightForWidth(width()) : fields->totalMinimumSize().height();
    if (height() < needed) resize(width(), needed);
}

void vx_PreferencesDialog::finishThreshold(QLineEdit* edit, double (vx_Settings::*getter)())
{
    const double stored = (vx_Settings::instance()->*getter)();
    const bool edited = m_valuesBeforeEditing.remove(edit) > 0;
    if (edited && !typedThreshold(edit->text())) {
        ui->lblNumberMessage->setText(
            tr("\"%1\" is not a number above 0: the value stays %2.").arg(edit->text(), vx_numberText(stored, 1)));
        ui->lblNumberMessage->show();
        fitNotes();
        m_numberRefused = true;
    }
    showThreshold(edit, stored);
}

void vx_PreferencesDialog::hideNumberMessage()
{
    ui->lblNumberMessage->clear();
    ui->lblNumberMessage->hide();
    m_numberRefused = false;
}

#define VX_THRESHOLD(Name, edit, getter, setter)                                                           \
    void vx_PreferencesDialog::update##Name() { finishThreshold(ui->edit, &vx_Settings::getter); }           \
    void vx_PreferencesDialog::catchEdited##Name(const QString& text)                                      \
    {                                                                                                      \
        editThreshold(ui->edit, text, &vx_Settings::getter, &vx_Settings::setter,                          \
                      &vx_PreferencesDialog::getter##Edited);                                              \
    }

VX_THRESHOLD(ColorDeltaEThresholdLower, ledColorDeltaEThreshLower, colorDeltaEThresholdLower,
             setColorDeltaEThresholdLower)
VX_THRESHOLD(ColorDeltaEThresholdUpper, ledColorDeltaEThreshUpper, colorDeltaEThresholdUpper,
             setColorDeltaEThresholdUpper)
VX_THRESHOLD(NeutralDeltaEThreshold, ledNeutralDeltaEThresh, neutralDeltaEThreshold, setNeutralDeltaEThreshold)
VX_THRESHOLD(NeutralLightThreshold, ledNeutralLightThresh, neutralLightThreshold, setNeutralLightThreshold)
VX_THRESHOLD(NeutralChromaThreshold, ledNeutralChromaThresh, neutralChromaThreshold, setNeutralChromaThreshold)
VX_THRESHOLD(OverallDeltaEThreshold, ledOverallDeltaEThresh, overallDeltaEThreshold, setOverallDeltaEThreshold)

#undef VX_THRESHOLD

void vx_PreferencesDialog::fillLanguage()
{
    ui->cbbLanguage->clear();
    const QStringList files = QDir(vx_Application::translationsDirPath())
                                  .entryList(QStringList() << QStringLiteral("vexa_*.qm"), QDir::Files,
                                             QDir::Name | QDir::IgnoreCase);
    static const QRegularExpression re(QStringLiteral("vexa_(\\w+).qm"));
    for (const QString& file : files) {
        const QRegularExpressionMatch m = re.match(file);
        if (!m.hasMatch()) continue;
        const QString code = m.captured(1);
        for (const Language& l : cLanguages)
            if (code == QLatin1String(l.code)) ui->cbbLanguage->addItem(tr(l.name), code);
    }
}

void vx_PreferencesDialog::updateLanguage()
{
    selectByData(ui->cbbLanguage, vx_Settings::instance()->language(), QStringLiteral("en"));
}

void vx_PreferencesDialog::fillPickerRadius()
{
    ui->cbbPickerRadius->clear();
    ui->cbbPickerRadius->addItem(QStringLiteral("1 x 1"), 0);
    ui->cbbPickerRadius->addItem(QStringLiteral("3 x 3"), 1);
    ui->cbbPickerRadius->addItem(QStringLiteral("5 x 5"), 2);
}

void vx_PreferencesDialog::updatePickerRadius()
{
    selectByData(ui->cbbPickerRadius, vx_Settings::instance()->pickerRadius(), 2);
}

void vx_PreferencesDialog::fillPickerValues()
{
    ui->cbbPickerValues->clear();
    ui->cbbPickerValues->addItem(QStringLiteral("Raw WB"), 0);
    ui->cbbPickerValues->addItem(QStringLiteral("Raw"), 1);
}

void vx_PreferencesDialog::updatePickerValues()
{
    selectByData(ui->cbbPickerValues, vx_Settings::instance()->pickerValues(), 0);
}

void vx_PreferencesDialog::catchActivatedLanguage(int index)
{
    if (index < 0 || index >= ui->cbbLanguage->count()) return;
    const QString code = ui->cbbLanguage->itemData(index).toString();
    if (code != vx_Settings::instance()->language()) vx_Settings::instance()->setLanguage(code);
}

void vx_PreferencesDialog::catchActivatedPickerRadius(int index)
{
    if (index < 0 || index >= ui->cbbPickerRadius->count()) return;
    bool ok = false;
    const int v = ui->cbbPickerRadius->itemData(index).toInt(&ok);
    if (ok && v >= 0 && v != vx_Settings::instance()->pickerRadius()) vx_Settings::instance()->setPickerRadius(v);
}

void vx_PreferencesDialog::catchActivatedPickerValues(int index)
{
    if (index < 0 || index >= ui->cbbPickerValues->count()) return;
    bool ok = false;
    const int v = ui->cbbPickerValues->itemData(index).toInt(&ok);
    if (ok && v >= 0 && v != vx_Settings::instance()->pickerValues()) {
        vx_Settings::instance()->setPickerValues(v);
        emit pickerValuesEdited();
    }
}

void vx_PreferencesDialog::accept()
{
    // A text just refused (Return or a click on OK ended its editing) is told before the window goes.
    if (m_numberRefused) {
        m_numberRefused = false;
        return;
    }
    checkIfLanguageChanged();
    QDialog::accept();
}

void vx_PreferencesDialog::checkIfLanguageChanged()
{
    const QString lang = vx_Settings::instance()->language();
    if (lang == m_languageAtOpening) return;
    QString text;
    if (lang == QLatin1String("de"))
        text = tr("GERMAN: Die Spracheinstellungen werden beim nächsten Programmstart übernommen.");
    else if (lang == QLatin1String("fr"))
        text = tr("FRENCH: The changed language will take effect after the next start of the program.");
    else if (lang == QLatin1String("it"))
        text = tr("ITALIAN: The changed language will take effect after the next start of the program.");
    else if (lang == QLatin1String("es"))
        text = tr("SPANISH: The changed language will take effect after the next start of the program.");
    else if (lang == QLatin1String("ja"))
        text = tr("JAPANESE: The changed language will take effect after the next start of the program.");
    else if (lang == QLatin1String("ru"))
        text = tr("RUSSIAN: The changed language will take effect after the next start of the program.");
    else if (lang == QLatin1String("zh"))
        text = tr("CHINESE: The changed language will take effect after the next start of the program.");
    else
        text = tr("ENGLISH: The changed language will take effect after the next start of the program.");
    QMessageBox::information(this, vx_Application::productName(), text, QMessageBox::Ok);
}
