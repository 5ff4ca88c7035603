// libFuzzer target: vx_Job::readFromXML over arbitrary bytes. Whatever a file holds, the job must
// then give a job file text and a page text that parse, and its job file text must read back into
// a new job that writes the same text again (nothing read is lost or changed on a save).
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "vx_Job.h"
#include "xmlhelper.h"

namespace {

void silent(QtMsgType, const QMessageLogContext&, const QString&) {}

QString scratchFile(const char* name, const QByteArray& bytes)
{
    const QString path = QDir::tempPath() + QStringLiteral("/vx_fuzz_job_%1_%2.xml").arg(getpid()).arg(QLatin1String(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

bool parses(const QString& text)
{
    QDomDocument document;
    return vx_parseXmlDocument(text.toUtf8(), document, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(silent);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = scratchFile("in", QByteArray(reinterpret_cast<const char*>(data), int(size)));
    vx_Job job{QString(), QString()};
    job.readFromXML(path);
    const QString written = job.makeExportXMLString();
    if (!parses(written) || !parses(QStringLiteral("<jobs>\n") + job.makeUIXMLString() + QStringLiteral("</jobs>\n")))
        abort();
    (void)job.makeUIXMLString4CurrentTargetShots(0);
    (void)job.targetMetaData();

    vx_Job again{QString(), QString()};
    again.readFromXML(scratchFile("again", written.toUtf8()));
    again.setHumandReadableJobName(job.humanReadableJobName());
    if (again.makeExportXMLString() != written)
        abort();
    return 0;
}
