#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QLabel>
#include <QLocale>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>

#include "vx_Application.h"
#include "vx_PreferencesDialog.h"
#include "vx_Settings.h"
#include "vx_wait.h"

#include <memory>

namespace {

class PreferencesDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName("Quellmarke");
        QCoreApplication::setApplicationName("vexa5-prefs-test");
        vx_Settings::destroyInstance();
        QSettings().clear();
        vx_Settings::instance()->setLanguage("en");
    }
    void TearDown() override { vx_Settings::destroyInstance(); }

    template <class T> static T* child(QDialog& d, const char* name)
    {
        T* w = d.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Types text into a line edit the way a user does: one textEdited per keystroke.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        for (int i = 1; i <= text.size(); ++i) {
            edit->setText(text.left(i));
            emit edit->textEdited(edit->text());
        }
    }
};

TEST_F(PreferencesDialogTest, ShowsStoredValuesWithOneDecimal)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English));
    vx_PreferencesDialog d;
    QLocale::setDefault(previous);
    EXPECT_EQ(d.windowTitle(), "Preferences Dialog");
    EXPECT_EQ(child<QLineEdit>(d, "ledColorDeltaEThreshLower")->text(), "5.0");
    EXPECT_EQ(child<QLineEdit>(d, "ledColorDeltaEThreshUpper")->text(), "10.0");
    EXPECT_EQ(child<QLineEdit>(d, "ledNeutralDeltaEThresh")->text(), "2.8");
    EXPECT_DOUBLE_EQ(vx_Settings::instance()->neutralDeltaEThreshold(), 2.828); // showing changes nothing
    QComboBox* radius = child<QComboBox>(d, "cbbPickerRadius");
    ASSERT_EQ(radius->count(), 3);
    EXPECT_EQ(radius->currentText(), "5 x 5");
    EXPECT_EQ(child<QComboBox>(d, "cbbPickerValues")->currentText(), "Raw WB");
}

TEST_F(PreferencesDialogTest, ThresholdsAreTypedAndShownInTheInterfaceLanguage)
{
    // Each text typed key by key into a field that showed 5.0, in English and in German: the value
    // stored afterwards, the signals emitted (one per change of the stored value), what the field
    // shows once editing finishes and whether a text that is no positive number was told.
    struct Case
    {
        QLocale::Language language;
        const char* typed;
        double stored;
        int emitted;
        const char* shownAfter;
        bool told;
    } cases[] = {
        {QLocale::English, "3", 3.0, 1, "3.0", false},
        {QLocale::English, "0.5", 0.5, 1, "0.5", false},   // "0" and "0." are no positive number
        {QLocale::English, "12.5", 12.5, 3, "12.5", false}, // 1, 12 and 12.5 ("12." is 12 again)
        {QLocale::English, "0", 5.0, 0, "5.0", true},
        {QLocale::English, "-1", 5.0, 0, "5.0", true},
        {QLocale::English, "abc", 5.0, 0, "5.0", true},
        {QLocale::English, "2,5", 5.0, 2, "5.0", true}, // 2 stored at "2", 5.0 back at "2,"
        {QLocale::English, "", 5.0, 0, "5.0", true},
        {QLocale::German, "4,5", 4.5, 2, "4,5", false}, // 4 and 4.5 ("4," is 4 again)
        {QLocale::German, "4.5", 4.5, 2, "4,5", false},
        {QLocale::German, "4,5x", 5.0, 3, "5,0", true}, // 4, 4.5, and 5.0 back at "4,5x"
        {QLocale::German, "abc", 5.0, 0, "5,0", true},
    };
    for (const Case& c : cases) {
        const QLocale previous;
        QLocale::setDefault(QLocale(c.language));
        const std::string what = QLocale().name().toStdString() + " " + c.typed;
        vx_Settings::instance()->setColorDeltaEThresholdLower(5.0);
        {
            vx_PreferencesDialog d;
            QLineEdit* lower = child<QLineEdit>(d, "ledColorDeltaEThreshLower");
            QLabel* message = child<QLabel>(d, "lblNumberMessage");
            EXPECT_EQ(lower->text(), c.language == QLocale::German ? "5,0" : "5.0") << what;
            QSignalSpy spy(&d, &vx_PreferencesDialog::colorDeltaEThresholdLowerEdited);
            type(lower, c.typed);
            if (!*c.typed) emit lower->textEdited(QString()); // clearing the field
            EXPECT_DOUBLE_EQ(vx_Settings::instance()->colorDeltaEThresholdLower(), c.stored) << what;
            EXPECT_EQ(spy.count(), c.emitted) << what;
            EXPECT_EQ(lower->text(), c.typed) << what; // stays as typed while editing
            EXPECT_TRUE(message->isHidden()) << what;
            emit lower->editingFinished();
            EXPECT_EQ(lower->text(), c.shownAfter) << what;
            EXPECT_EQ(!message->isHidden(), c.told) << what;
            if (c.told) {
                EXPECT_TRUE(message->text().contains(QString("\"%1\"").arg(c.typed))) << message->text().toStdString();
                EXPECT_TRUE(message->text().endsWith(QString(c.shownAfter) + ".")) << message->text().toStdString();
            }
            emit lower->editingFinished(); // the focus leaving after Return: nothing more
            EXPECT_EQ(!message->isHidden(), c.told) << what;
        }
        QLocale::setDefault(previous);
    }

    // No check between thresholds: lower above upper is stored.
    vx_PreferencesDialog d;
    type(child<QLineEdit>(d, "ledColorDeltaEThreshUpper"), "3");
    EXPECT_DOUBLE_EQ(vx_Settings::instance()->colorDeltaEThresholdUpper(), 3.0);
}

// A green limit above the red one is kept as typed, and told below the fields while it stands:
// the patches between the two would show green, not red. At opening too.
TEST_F(PreferencesDialogTest, AGreenLimitAboveTheRedOneIsTold)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English));
    {
        vx_PreferencesDialog d;
        QLabel* note = child<QLabel>(d, "lblThresholdOrder");
        EXPECT_TRUE(note->isHidden());
        type(child<QLineEdit>(d, "ledColorDeltaEThreshLower"), "12");
        EXPECT_DOUBLE_EQ(vx_Settings::instance()->colorDeltaEThresholdLower(), 12.0);
        EXPECT_FALSE(note->isHidden());
        EXPECT_TRUE(note->text().startsWith("Green until 12.0 lies above red from 10.0")) << note->text().toStdString();
        // raised to match, the note goes
        type(child<QLineEdit>(d, "ledColorDeltaEThreshUpper"), "15");
        EXPECT_TRUE(note->isHidden());
        type(child<QLineEdit>(d, "ledColorDeltaEThreshUpper"), "11");
        EXPECT_FALSE(note->isHidden());
        EXPECT_TRUE(note->text().startsWith("Green until 12.0 lies above red from 11.0")) << note->text().toStdString();
    }
    // equal limits are no fault: green until and red from the same figure
    vx_Settings::instance()->setColorDeltaEThresholdUpper(12.0);
    EXPECT_TRUE(child<QLabel>(*std::make_unique<vx_PreferencesDialog>(), "lblThresholdOrder")->isHidden());
    vx_Settings::instance()->setColorDeltaEThresholdUpper(4.0);
    vx_PreferencesDialog opened;
    EXPECT_FALSE(child<QLabel>(opened, "lblThresholdOrder")->isHidden());
    QLocale::setDefault(previous);
}

// The note of a green limit above the red one is read whole in the window, in English and in
// German, typed while the window is open and at its opening: every line of it in its place
// between the fields and the picker's, within the window (the German note takes three lines of
// the window's width; the window grew by one).
TEST_F(PreferencesDialogTest, TheNoteOfTheLimitsIsReadWhole)
{
    QTranslator german;
    ASSERT_TRUE(german.load(vx_Application::translationsDirPath() + "/vexa_de.qm"));
    const QLocale previous;
    for (const bool inGerman : {false, true}) {
        if (inGerman) QCoreApplication::installTranslator(&german);
        QLocale::setDefault(QLocale(inGerman ? QLocale::German : QLocale::English));
        for (const bool atOpening : {false, true}) {
            SCOPED_TRACE(std::string(inGerman ? "German, " : "English, ") + (atOpening ? "at opening" : "typed"));
            vx_Settings::instance()->setColorDeltaEThresholdUpper(10.0);
            vx_Settings::instance()->setColorDeltaEThresholdLower(atOpening ? 12.0 : 5.0);
            vx_PreferencesDialog d;
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kVxWaitMs));
            if (!atOpening) type(child<QLineEdit>(d, "ledColorDeltaEThreshLower"), "12");
            QCoreApplication::processEvents();
            QLabel* note = child<QLabel>(d, "lblThresholdOrder");
            ASSERT_FALSE(note->isHidden());
            EXPECT_TRUE(note->text().contains(inGerman ? "Grün bis 12,0" : "Green until 12.0")) << note->text().toStdString();
            const QRect place = note->geometry();
            EXPECT_GE(place.height(), note->heightForWidth(place.width())) << note->text().toStdString();
            EXPECT_LE(place.bottom(), child<QLabel>(d, "lblPickerRadius")->geometry().top());
            EXPECT_TRUE(d.rect().contains(place));
        }
        QCoreApplication::removeTranslator(&german);
    }
    QLocale::setDefault(previous);
}

// The window gone while a field is being edited (the program ends with the window open): the
// editing ends as the window closes, while the window is still whole.
TEST_F(PreferencesDialogTest, TheWindowGoesWhileAFieldIsEdited)
{
    vx_Settings::instance()->setNeutralDeltaEThreshold(2.5);
    auto d = std::make_unique<vx_PreferencesDialog>();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get(), kVxWaitMs));
    QLineEdit* neutral = child<QLineEdit>(*d, "ledNeutralDeltaEThresh");
    neutral->setFocus();
    type(neutral, "3.5");
    d.reset();
    EXPECT_DOUBLE_EQ(vx_Settings::instance()->neutralDeltaEThreshold(), 3.5);
}

// A refused text is told in German, and OK (or Return) right after it leaves the window open once,
// so that the note is seen; the next number typed takes the note away.
TEST_F(PreferencesDialogTest, ARefusedNumberIsToldInGermanBeforeTheWindowCloses)
{
    QTranslator german;
    ASSERT_TRUE(german.load(vx_Application::translationsDirPath() + "/vexa_de.qm"));
    QCoreApplication::installTranslator(&german);
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    vx_Settings::instance()->setNeutralDeltaEThreshold(2.828);
    {
        vx_PreferencesDialog d;
        QLineEdit* neutral = child<QLineEdit>(d, "ledNeutralDeltaEThresh");
        QLabel* message = child<QLabel>(d, "lblNumberMessage");
        EXPECT_EQ(neutral->text(), "2,8");
        type(neutral, "3,1x");
        emit neutral->editingFinished();
        EXPECT_EQ(message->text(), QString::fromUtf8("„3,1x“ ist keine Zahl über 0: Der Wert bleibt 2,8."));
        EXPECT_DOUBLE_EQ(vx_Settings::instance()->neutralDeltaEThreshold(), 2.828);
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        type(neutral, "3,1");
        EXPECT_TRUE(message->isHidden());
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(vx_Settings::instance()->neutralDeltaEThreshold(), 3.1);
    }
    QLocale::setDefault(previous);
    QCoreApplication::removeTranslator(&german);
}

// The dialog on screen, driven by presses and keys as the window gets them. A refused text holds
// the window open only for the click or key that ended its editing (the note is seen); once the
// note is shown, a single click on OK closes the window.
TEST_F(PreferencesDialogTest, OneClickOnOkClosesTheWindowAfterARefusedText)
{
    struct Case
    {
        const char* what;
        // how the editing of the refused text ends: Tab, Return, or the click on OK itself
        Qt::Key endedBy;
        // the clicks on OK until the window closes
        int clicks;
    } cases[] = {
        {"Tab to the next field, then OK", Qt::Key_Tab, 1},
        {"Return, then OK", Qt::Key_Return, 1},
        {"OK ends the editing: the note is seen, the next OK closes", Qt::Key_unknown, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vx_Settings::instance()->setColorDeltaEThresholdLower(5.0);
        vx_PreferencesDialog d;
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d, kVxWaitMs));
        QWindow* window = d.windowHandle();
        ASSERT_NE(window, nullptr);
        const auto click = [&](QWidget* w) { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, w->mapTo(&d, w->rect().center())); };
        QLineEdit* lower = child<QLineEdit>(d, "ledColorDeltaEThreshLower");
        QLabel* message = child<QLabel>(d, "lblNumberMessage");
        QPushButton* ok = child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok);
        ASSERT_NE(ok, nullptr);
        click(lower);
        ASSERT_TRUE(lower->hasFocus());
        QTest::keyClick(window, Qt::Key_End);
        for (int i = 0; i < 3; ++i) QTest::keyClick(window, Qt::Key_Backspace);
        for (char k : {'a', 'b', 'c'}) QTest::keyClick(window, k);
        EXPECT_EQ(lower->text(), "abc");
        if (c.endedBy != Qt::Key_unknown) {
            QTest::keyClick(window, c.endedBy);
            EXPECT_FALSE(message->isHidden());
            EXPECT_TRUE(d.isVisible()) << "the key that refused the text keeps the window";
        }
        int clicks = 0;
        while (d.isVisible() && clicks < 3) {
            click(ok);
            ++clicks;
            QCoreApplication::processEvents();
            EXPECT_FALSE(message->isHidden());
        }
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(lower->text(), "5.0");
        EXPECT_DOUBLE_EQ(vx_Settings::instance()->colorDeltaEThresholdLower(), 5.0);
    }
}

TEST_F(PreferencesDialogTest, PickerChoices)
{
    vx_PreferencesDialog d;
    QSignalSpy spy(&d, &vx_PreferencesDialog::pickerValuesEdited);
    QComboBox* radius = child<QComboBox>(d, "cbbPickerRadius");
    QComboBox* values = child<QComboBox>(d, "cbbPickerValues");
    emit radius->activated(1);
    EXPECT_EQ(vx_Settings::instance()->pickerRadius(), 1);
    EXPECT_EQ(spy.count(), 0);
    emit values->activated(1);
    EXPECT_EQ(vx_Settings::instance()->pickerValues(), 1);
    EXPECT_EQ(spy.count(), 1);
    emit values->activated(1); // already stored: nothing
    EXPECT_EQ(spy.count(), 1);
    emit values->activated(7); // out of range: ignored
    EXPECT_EQ(vx_Settings::instance()->pickerValues(), 1);
}

TEST_F(PreferencesDialogTest, LanguageListFollowsTranslationFiles)
{
    // The test programs' resource folder holds vexa_de.qm and vexa_en.qm.
    const QString dir = vx_Application::translationsDirPath();
    QFile pt(dir + "/vexa_pt.qm");
    ASSERT_TRUE(pt.open(QIODevice::WriteOnly));
    pt.close();
    vx_Settings::instance()->setLanguage("pt");
    {
        vx_PreferencesDialog d;
        QComboBox* lang = child<QComboBox>(d, "cbbLanguage");
        ASSERT_EQ(lang->count(), 2);
        EXPECT_EQ(lang->itemData(0).toString(), "de");
        EXPECT_EQ(lang->itemText(0), "german");
        EXPECT_EQ(lang->itemData(1).toString(), "en");
        EXPECT_EQ(lang->currentText(), "english"); // no entry for pt: the English one
    }
    QFile::remove(dir + "/vexa_pt.qm");
}

TEST_F(PreferencesDialogTest, OkShowsTheNoticeOnlyWhenTheLanguageChanged)
{
    struct Case { QStringList picks; bool notice; } cases[] = {
        {{"de"}, true},
        {{"de", "en"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        vx_Settings::instance()->setLanguage("en");
        vx_PreferencesDialog d;
        QComboBox* lang = child<QComboBox>(d, "cbbLanguage");
        for (const QString& code : c.picks) emit lang->activated(lang->findData(code));
        bool noticeShown = false;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                noticeShown = box->text().startsWith("GERMAN:");
                box->accept();
            }
        });
        d.accept();
        EXPECT_EQ(noticeShown, c.notice) << c.picks.join(",").toStdString();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // Escape keeps the new language and shows nothing.
    vx_Settings::instance()->setLanguage("en");
    vx_PreferencesDialog d;
    QComboBox* lang = child<QComboBox>(d, "cbbLanguage");
    emit lang->activated(lang->findData("de"));
    d.reject();
    EXPECT_EQ(vx_Settings::instance()->language(), "de");
}

} // namespace
