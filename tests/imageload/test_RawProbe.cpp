// The raw decoder's probe: a file on which LibRaw itself crashes while opening it (glibc aborts the
// process) fails the decode with a message and leaves this program running; cancels reach the
// probe; a missing or misbehaving probe program is a failure, never a success.
#include "DngTestWriter.h"
#include "Image.h"
#include "ImageTestFiles.h"
#include "RawDecoder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <libraw/libraw.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

const char* const kCrashing = VX_SOURCE_DIR "/src/imageload/fuzz/libraw_crashes/hasselblad_model_overflow.dng";
const char* const kFailed = "the raw decoder failed on this file";

// Points the decoder at another probe program for the life of the object.
struct ProbeOverride
{
    explicit ProbeOverride(const QString& program) { qputenv("VX_RAWPROBE", QFile::encodeName(program)); }
    ~ProbeOverride() { qunsetenv("VX_RAWPROBE"); }
};

// A shell script standing in for the probe.
QString probeScript(const std::string& name, const QByteArray& body)
{
    const QString path = vxWriteFile(sandboxPath(name), "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(RawProbe, CrashingFileFailsWithMessage)
{
    vx_RawDecoder decoder(nullptr, nullptr, nullptr);
    EXPECT_FALSE(decoder.decode(kCrashing));
    EXPECT_EQ(decoder.message(), kFailed);
    EXPECT_EQ(decoder.width(), 0);

    Image image;
    EXPECT_EQ(image.loadImage(QString::fromUtf8(kCrashing), false), Image::eLoadFailed);
    EXPECT_EQ(image.rawChartImage().type(), 0);

    // The program carries on: the next file decodes, and a file LibRaw refuses gets LibRaw's words.
    const QByteArray good = QFile::encodeName(writeDng("after.dng", DngSpec()));
    EXPECT_TRUE(decoder.decode(good.constData())) << decoder.message();
    const QByteArray text = QFile::encodeName(vxWriteFile(sandboxPath("text.dng"), QByteArray(200, 'x')));
    EXPECT_FALSE(decoder.decode(text.constData()));
    EXPECT_EQ(decoder.message(), libraw_strerror(LIBRAW_FILE_UNSUPPORTED));
}

TEST(RawProbe, DecodeUnchangedByProbe)
{
    DngSpec s;
    s.width = 120;
    s.height = 90;
    s.orientation = 6;
    const QByteArray path = QFile::encodeName(writeDng("same.dng", s));
    vx_RawDecoder probed(nullptr, nullptr, nullptr);
    ASSERT_TRUE(probed.decode(path.constData())) << probed.message();
    // /bin/true lets every file through: the decode as it runs without a probe.
    ProbeOverride always("/bin/true");
    vx_RawDecoder direct(nullptr, nullptr, nullptr);
    ASSERT_TRUE(direct.decode(path.constData())) << direct.message();
    ASSERT_EQ(probed.width(), direct.width());
    ASSERT_EQ(probed.height(), direct.height());
    ASSERT_EQ(probed.colors(), direct.colors());
    ASSERT_EQ(probed.bits(), 16);
    ASSERT_EQ(direct.bits(), 16);
    const size_t rowBytes = size_t(probed.width()) * size_t(probed.colors()) * 2;
    for (int y = 0; y < probed.height(); ++y)
        ASSERT_EQ(std::memcmp(probed.row16(y), direct.row16(y), rowBytes), 0) << y;
    EXPECT_EQ(probed.facts().make, direct.facts().make);
    EXPECT_EQ(probed.facts().uniqueCameraModel, direct.facts().uniqueCameraModel);
}

TEST(RawProbe, MisbehavingProbeIsAFailure)
{
    const QByteArray path = QFile::encodeName(writeDng("probed.dng", DngSpec()));
    struct Case { const char* name; QByteArray body; std::string message; };
    const Case cases[] = {
        {"segv.sh", "kill -SEGV $$", kFailed},
        {"abort.sh", "kill -ABRT $$", kFailed},
        {"exit7.sh", "exit 7", kFailed},
        // Exit 1 without LibRaw's status: a sanitizer's report, not a refusal.
        {"exit1.sh", "echo oops; exit 1", kFailed},
        {"refused.sh", "echo -6; exit 1", libraw_strerror(-6)},
    };
    for (const Case& c : cases) {
        ProbeOverride probe(probeScript(c.name, c.body));
        vx_RawDecoder decoder(nullptr, nullptr, nullptr);
        EXPECT_FALSE(decoder.decode(path.constData())) << c.name;
        EXPECT_EQ(decoder.message(), c.message) << c.name;
        EXPECT_EQ(decoder.width(), 0) << c.name;
    }

    // A probe program that is not there, or cannot be run, fails the decode with a message.
    for (const QString& missing : {sandboxPath("no-such-probe"), vxWriteFile(sandboxPath("not-executable"), "x")}) {
        ProbeOverride probe(missing);
        vx_RawDecoder decoder(nullptr, nullptr, nullptr);
        EXPECT_FALSE(decoder.decode(path.constData()));
        EXPECT_NE(decoder.message().find("probe program is missing"), std::string::npos) << decoder.message();
        Image image;
        EXPECT_EQ(image.loadImage(QFile::decodeName(path), false), Image::eLoadFailed);
    }
}

TEST(RawProbe, CancelKillsTheProbe)
{
    const QByteArray path = QFile::encodeName(writeDng("slow.dng", DngSpec()));
    // A probe that hangs; it writes its process id first.
    const QString pidFile = sandboxPath("probe.pid");
    ProbeOverride probe(probeScript("hang.sh", "echo $$ > '" + QFile::encodeName(pidFile) + "'; exec sleep 60"));

    auto probeGone = [&] {
        QFile f(pidFile);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const int pid = f.readAll().trimmed().toInt();
        return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
    };

    // Through the cancel query, and through requestCancel from another thread.
    for (int fromThread = 0; fromThread < 2; ++fromThread) {
        QFile::remove(pidFile);
        QElapsedTimer clock;
        clock.start();
        int owner = 0;
        // Cancelled once the probe runs (it has written its id): on a loaded machine the shell may
        // take longer to start than any fixed delay, and a probe ended before it wrote its id
        // could not be looked for.
        auto probeRuns = [&] { return QFileInfo(pidFile).size() > 0; };
        auto cancelled = [&] { return !fromThread && probeRuns(); };
        vx_RawDecoder decoder(nullptr, cancelled, &owner);
        std::atomic<bool> done{false};
        std::thread canceller([&] {
            while (fromThread && !done) {
                if (probeRuns())
                    vx_RawDecoder::requestCancel(&owner);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        const bool ok = decoder.decode(path.constData());
        done = true;
        canceller.join();
        EXPECT_FALSE(ok) << fromThread;
        EXPECT_EQ(decoder.message(), "cancelled") << fromThread;
        EXPECT_LT(clock.elapsed(), 5000) << fromThread;
        EXPECT_TRUE(probeGone()) << fromThread;
    }
}
