// The proxy password with the user's secret store, run by with-keyring.sh three times: with a
// private gnome-keyring daemon (VX_KEYRING=store), with that daemon's collection locked so that it
// refuses writes (VX_KEYRING=locked), and without any session bus (VX_KEYRING=nobus).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include "ProxyDialog.h"
#include "QmkSOAPRequest.h"
#include "UpdateTestSupport.h"
#include "vx_wait.h"

namespace {

const QString kPassword = QString::fromUtf8("Kennwört ✓ 42");

class KeychainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mode = qEnvironmentVariable("VX_KEYRING");
        if (mode.isEmpty()) GTEST_SKIP() << "runs through tests/qmrkFramework/with-keyring.sh";
        if (mode.startsWith("skip:")) GTEST_SKIP() << mode.mid(5).toStdString();
        resetUpdateStores();
        store = testFrameworkStore();
        store->setValue("puseproxy", true);
        store->setValue("phost", "127.0.0.1");
        store->setValue("pport", "3128");
        store->setValue("plogin", true);
        store->setValue("puser", "anna");
        store->sync();
    }
    bool storeRuns() const { return mode == "store"; }
    bool locked() const { return mode == "locked"; }

    static QString secretTool(const QStringList& args)
    {
        QProcess p;
        p.start("secret-tool", args);
        p.waitForFinished(kVxWaitMs);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Whether any file of the configuration folder holds the text.
    static bool configHolds(const QString& text)
    {
        QDirIterator files(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8())) return true;
        }
        return false;
    }
    static void typeAndConfirm(const QString& password)
    {
        auto store = testFrameworkStore();
        ProxyDialog d(nullptr, store.get());
        d.findChild<QLineEdit*>("lineEditPassword")->setText(password);
        d.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    }

    QString mode;
    std::unique_ptr<QSettings> store;
};

TEST_F(KeychainTest, ThePasswordGoesToTheSecretStoreOnly)
{
    if (locked()) GTEST_SKIP() << "a store that refuses writes has a test of its own";
    typeAndConfirm(kPassword);
    {
        ProxyDialog d(nullptr, store.get());
        EXPECT_EQ(d.findChild<QLineEdit*>("lineEditPassword")->text(), kPassword);
        // The dialog says when no secret store runs.
        EXPECT_EQ(d.findChild<QLabel*>("labelStore")->isHidden(), storeRuns());
    }
    QmkSOAPRequest request; // the request uses it either way
    EXPECT_EQ(request.proxy().password(), kPassword);
    EXPECT_EQ(request.proxy().user(), "anna");
    EXPECT_FALSE(configHolds(kPassword));
    if (storeRuns()) {
        const QString found = secretTool({"search", "--all", "type", "plaintext"});
        EXPECT_TRUE(found.contains("secret = " + kPassword)) << found.toStdString();
        EXPECT_EQ(secretTool({"lookup", "server", "QuellmarkeTest proxy", "user", "anna@127.0.0.1"}), kPassword);
    }
}

TEST_F(KeychainTest, ALegacyPasswordMovesIntoTheSecretStore)
{
    if (locked()) GTEST_SKIP() << "a store that refuses writes has a test of its own";
    store->setValue(qmrkUpdateKeys::passwordKey, "Qm8kZ2xP");
    store->setValue("ppassword", legacyPassword(kPassword, "Qm8kZ2xP"));
    store->setValue("puser", "bert"); // an entry of its own
    store->sync();
    {
        ProxyDialog d(nullptr, store.get());
        EXPECT_EQ(d.findChild<QLineEdit*>("lineEditPassword")->text(), kPassword);
    }
    QmkSOAPRequest request;
    EXPECT_EQ(request.proxy().password(), kPassword);
    EXPECT_EQ(testFrameworkStore()->contains("ppassword"), !storeRuns());
    if (storeRuns()) {
        const QString found = secretTool({"search", "--all", "type", "plaintext"});
        EXPECT_TRUE(found.contains("secret = " + kPassword)) << found.toStdString();
        EXPECT_EQ(secretTool({"lookup", "server", "QuellmarkeTest proxy", "user", "bert@127.0.0.1"}), kPassword);
    }
}

// The old copy was removed although the secret store had refused the password: it was gone at
// the next start. It goes only once the store has the password.
TEST_F(KeychainTest, ALegacyPasswordStaysWhenTheSecretStoreRefusesIt)
{
    if (!locked()) GTEST_SKIP() << "runs with a secret store that refuses writes";
    store->setValue(qmrkUpdateKeys::passwordKey, "Qm8kZ2xP");
    store->setValue("ppassword", legacyPassword(kPassword, "Qm8kZ2xP"));
    store->sync();
    {
        QmkSOAPRequest request;
        EXPECT_EQ(request.proxy().password(), kPassword) << "used for this run";
    }
    EXPECT_TRUE(testFrameworkStore()->contains("ppassword"));
    EXPECT_TRUE(secretTool({"search", "--all", "type", "plaintext"}).isEmpty());
    // A password typed while the store refuses it is kept for the run; the old copy stays too.
    typeAndConfirm("typed");
    EXPECT_EQ(QmkSOAPRequest().proxy().password(), "typed");
    EXPECT_TRUE(testFrameworkStore()->contains("ppassword"));
}

} // namespace
