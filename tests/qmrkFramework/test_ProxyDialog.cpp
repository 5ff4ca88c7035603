// The proxy dialog: the keys each way of leaving it writes, and the password without a secret
// store (the keychain suite covers the store itself).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "ProxyDialog.h"
#include "UpdateTestSupport.h"
#include "qmrkProxyPassword.h"

namespace {

// Gives each test reset settings stores and one open store to hand to the dialogs it builds. The
// tests fill the dialog's child widgets by object name, leave it by a button, a key or close(),
// then compare what stored() reads back with what was expected.
class ProxyDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The session bus address names a socket that does not exist, and it is set before a
        // dialog is built, so a secret service on the developer's desktop can neither be reached
        // nor change the results.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vexa5-test-bus");
        resetUpdateStores();
        store = testFrameworkStore();
    }
    // The keys as stored, read afresh from the .conf.
    static QVariantMap stored()
    {
        auto s = testFrameworkStore();
        QVariantMap m;
        // The filter takes in "ppassword" too, so a test that compares the whole map also fails
        // when a password key turns up.
        for (const QString& k : s->allKeys())
            if (k.startsWith('p')) m[k] = s->value(k);
        return m;
    }
    // A complete configuration with proxy and login switched on, so that a lost, changed or
    // switched-off key shows up as a difference.
    void preset()
    {
        store->setValue("puseproxy", true);
        store->setValue("phost", "old.test");
        store->setValue("pport", "3128");
        store->setValue("ptype", "HTTP");
        store->setValue("plogin", true);
        store->setValue("puser", "olduser");
        // Without the sync the values could still be pending when another settings object reads
        // the file.
        store->sync();
    }
    // findChild gives null when type or object name does not match, and callers dereference the
    // result at once, so the names here must follow those set in the dialog.
    template <class T> static T* child(QWidget& d, const char* name) { return d.findChild<T*>(name); }
    static void press(ProxyDialog& d, QDialogButtonBox::StandardButton b)
    {
        // Clicking the real button runs whatever the dialog has connected to it, which a direct
        // call of accept() or reject() would pass by.
        child<QDialogButtonBox>(d, "buttonBox")->button(b)->click();
    }
    std::unique_ptr<QSettings> store;
};

TEST_F(ProxyDialogTest, ACompleteOkWritesEveryKey)
{
    {
        ProxyDialog d(nullptr, store.get());
        EXPECT_EQ(d.windowTitle(), "Proxy-Server Konfiguration");
        EXPECT_EQ(d.size(), QSize(400, 240));
        EXPECT_FALSE(child<QLineEdit>(d, "lineEditUser")->isEnabled());
        child<QLineEdit>(d, "lineEditHost")->setText("proxy.test");
        // Key clicks go through the field's validator and input handling, whereas setText() puts
        // the text in unchecked.
        QTest::keyClicks(child<QLineEdit>(d, "lineEditPort"), "8080");
        child<QComboBox>(d, "comboBoxType")->setCurrentIndex(1);
        child<QCheckBox>(d, "checkBoxNeedLogin")->click();
        EXPECT_TRUE(child<QLineEdit>(d, "lineEditUser")->isEnabled());
        child<QLineEdit>(d, "lineEditUser")->setText("anna");
        child<QLineEdit>(d, "lineEditPassword")->setText(QString::fromUtf8("pässwörd✓"));
        press(d, QDialogButtonBox::Ok);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    const QVariantMap expected{{"puseproxy", "true"}, {"phost", "proxy.test"}, {"pport", "8080"},
                               {"ptype", "SOCKS5"},   {"plogin", "true"},      {"puser", "anna"}};
    QVariantMap got = stored();
    // A settings value may come back as a bool or as text, depending on whether it was parsed from
    // the file. Turning both into text makes true and "true" compare equal.
    for (auto it = got.begin(); it != got.end(); ++it) it.value() = it.value().toString();
    EXPECT_EQ(got, expected);

    // Reopened: SOCKS5 selected again, the password of this run shown, the missing store said.
    ProxyDialog again(nullptr, store.get());
    EXPECT_EQ(child<QComboBox>(again, "comboBoxType")->currentIndex(), 1);
    EXPECT_EQ(child<QLineEdit>(again, "lineEditPassword")->text(), QString::fromUtf8("pässwörd✓"));
    // isHidden() is asked because this dialog is not shown: isVisible() would be false for its
    // children whatever the dialog decided.
    EXPECT_FALSE(child<QLabel>(again, "labelStore")->isHidden());

    // No password in any file of the configuration folder.
    QDirIterator files(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains(QString::fromUtf8("pässwörd").toUtf8())) << f.fileName().toStdString();
        // The INI format writes non-ASCII characters as escapes, so "ä" would stand in the file as
        // the four characters \xe4. The plain UTF-8 search above would miss that form.
        EXPECT_FALSE(bytes.contains("p\\xe4ssw")) << f.fileName().toStdString();
    }
}

TEST_F(ProxyDialogTest, IncompleteOkCancelAndEscape)
{
    // One way of leaving the dialog, and whether the proxy is still switched on afterwards.
    // Whatever the way, the other keys must stay as preset() wrote them.
    struct Case {
        const char* name;
        std::function<void(ProxyDialog&)> act;
        bool useProxyAfter;
    };
    const Case cases[] = {
        {"empty host", [](ProxyDialog& d) {
             child<QLineEdit>(d, "lineEditHost")->clear();
             // A second field is changed along with the empty host, to show that an incomplete OK
             // does not store the remaining input either.
             child<QLineEdit>(d, "lineEditUser")->setText("changed");
             press(d, QDialogButtonBox::Ok);
         }, false},
        {"empty port", [](ProxyDialog& d) {
             child<QLineEdit>(d, "lineEditPort")->clear();
             child<QComboBox>(d, "comboBoxType")->setCurrentIndex(1);
             press(d, QDialogButtonBox::Ok);
         }, false},
        {"port 0", [](ProxyDialog& d) {
             // setText() bypasses the validator, so the zero reaches the OK handling even if
             // typing it were refused.
             child<QLineEdit>(d, "lineEditPort")->setText("0");
             press(d, QDialogButtonBox::Ok);
         }, false},
        {"cancel", [](ProxyDialog& d) {
             child<QLineEdit>(d, "lineEditHost")->setText("changed.test");
             press(d, QDialogButtonBox::Cancel);
         }, false},
        {"escape", [](ProxyDialog& d) {
             child<QLineEdit>(d, "lineEditHost")->setText("changed.test");
             QTest::keyClick(&d, Qt::Key_Escape);
         }, true},
        {"close button", [](ProxyDialog& d) {
             child<QLineEdit>(d, "lineEditHost")->setText("changed.test");
             d.close();
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preset();
        QVariantMap before = stored();
        {
            ProxyDialog d(nullptr, store.get());
            // Shown first, since the check after the action that the dialog is no longer visible
            // would otherwise pass without it having closed.
            d.show();
            c.act(d);
            EXPECT_FALSE(d.isVisible());
        }
        before["puseproxy"] = c.useProxyAfter;
        QVariantMap after = stored();
        EXPECT_EQ(after.value("puseproxy").toBool(), c.useProxyAfter);
        // The switch was compared above as a bool and is the one key allowed to change, so it is
        // taken out of both maps before the rest is compared.
        after.remove("puseproxy");
        before.remove("puseproxy");
        EXPECT_EQ(after, before);
    }
}

TEST_F(ProxyDialogTest, FieldsAsStored)
{
    preset();
    store->setValue("ptype", "socks5");
    store->setValue("plogin", false);
    store->sync();
    ProxyDialog d(nullptr, store.get());
    EXPECT_EQ(child<QLineEdit>(d, "lineEditHost")->text(), "old.test");
    EXPECT_EQ(child<QLineEdit>(d, "lineEditPort")->text(), "3128");
    EXPECT_EQ(child<QComboBox>(d, "comboBoxType")->currentIndex(), 0); // only "SOCKS5" selects SOCKS5
    EXPECT_EQ(child<QLineEdit>(d, "lineEditUser")->text(), "olduser");
    EXPECT_FALSE(child<QLineEdit>(d, "lineEditUser")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(d, "lineEditPassword")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(d, "lineEditPassword")->echoMode(), QLineEdit::Password);

    // The port takes no number above 65535.
    QLineEdit* port = child<QLineEdit>(d, "lineEditPort");
    port->clear();
    // The keys arrive one at a time: 6, 65, 655 and 6553 are accepted, the last 6 would make 65536
    // and is refused, so 6553 stays.
    QTest::keyClicks(port, "65536");
    EXPECT_EQ(port->text(), "6553");
    // and only digits, in any interface language: a German "8.080" would be stored as typed
    const QLocale previous;
    for (const QLocale::Language language : {QLocale::German, QLocale::English}) {
        // Set before the dialog is built, because validators and widgets take up the default
        // locale when they are constructed.
        QLocale::setDefault(QLocale(language));
        ProxyDialog other(nullptr, store.get());
        QLineEdit* typed = child<QLineEdit>(other, "lineEditPort");
        typed->clear();
        // Each text uses the thousands separator of its language. That key is refused while the
        // digits around it are accepted, which leaves 8080.
        QTest::keyClicks(typed, language == QLocale::German ? "8.080" : "8,080");
        EXPECT_EQ(typed->text(), "8080") << QLocale().name().toStdString();
    }
    // The default locale belongs to the whole process and would otherwise carry over into later
    // tests.
    QLocale::setDefault(previous);

    // OK with the login unticked keeps the user stored.
    child<QCheckBox>(d, "checkBoxNeedLogin")->setChecked(false);
    // This dialog still holds host "old.test" and port 6553, so the OK counts as complete.
    press(d, QDialogButtonBox::Ok);
    EXPECT_EQ(stored().value("puser").toString(), "olduser");
    EXPECT_FALSE(stored().value("plogin").toBool());
}

TEST_F(ProxyDialogTest, ALegacyPasswordIsReadWithoutAStoreAndKeptForLater)
{
    preset();
    store->setValue(qmrkUpdateKeys::passwordKey, "Qm8kZ2xP");
    store->setValue("ppassword", legacyPassword(QString::fromUtf8("altes Kennwört"), "Qm8kZ2xP"));
    store->sync();
    ProxyDialog d(nullptr, store.get());
    EXPECT_EQ(child<QLineEdit>(d, "lineEditPassword")->text(), QString::fromUtf8("altes Kennwört"));
    EXPECT_TRUE(testFrameworkStore()->contains("ppassword")); // nowhere safer to move it to

    // A key of seven characters yields an empty password, not a partly decoded one.
    EXPECT_EQ(qmrkDecodeLegacyPassword(legacyPassword("abc", "12345678"), "1234567"), "") << "key not 8 characters";
    QByteArray zeroEnded = "abc";
    // The zero is appended by itself because a literal "abc\0tail" would end at the zero when
    // converted. The buffer becomes eight bytes: abc, zero, tail.
    zeroEnded += '\0';
    zeroEnded += "tail";
    // XOR with the repeated key is its own inverse, so decoding restores these bytes; 'a' (0x61)
    // with '1' (0x31) is stored as 0x50. The result must then stop at the zero and drop "tail".
    for (int j = 0; j < zeroEnded.size(); ++j) zeroEnded[j] = char(zeroEnded[j] ^ "12345678"[j % 8]);
    EXPECT_EQ(qmrkDecodeLegacyPassword(zeroEnded.toBase64(), "12345678"), "abc");
}

} // namespace
