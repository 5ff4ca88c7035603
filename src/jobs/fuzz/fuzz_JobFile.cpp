// libFuzzer target: vx_Job::readFromXML over arbitrary bytes. Whatever a file holds, the job must
// then give a job file text and a page text that parse, and its job file text must read back into
// a new job that writes the same text again (nothing read is lost or changed on a save). The same
// bytes are read as a target template too. Reading must end in time whatever the nesting, the
// number of targets or the length of a text: seeds and dictionary (scripts/fuzz.sh fuzz_JobFile)
// lead there.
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
#include "vx_targetInfo.h"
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

    // A template of a target: refused whole or taken, never naming a path out of the folder.
    vx_targetInfo templ;
    if (templ.readFromXML(path) && (templ.mTargetFullResFilePath.startsWith(QLatin1Char('/'))
                                    || templ.mReferencePath.startsWith(QLatin1Char('/'))))
        abort();
    (void)templ.makeExportXMLString(false);

    vx_Job again{QString(), QString()};
    again.readFromXML(scratchFile("again", written.toUtf8()));
    again.setHumandReadableJobName(job.humanReadableJobName());
    if (again.makeExportXMLString() != written)
        abort();
    return 0;
}
