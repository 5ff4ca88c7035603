// libFuzzer target: the CGATS repair filter on arbitrary bytes, and the dialect parser on what it
// returns. Build and run with scripts/fuzz.sh.
#include <QBuffer>
#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CgatsFilter.h"
#include "ISO12642_Scanner.h"
#include "QuellmarkeFile_Parser.h"

namespace {

void silent(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const std::string repaired = cgats_max_korrigieren(text, size);
    const std::string plain = cgats_korrigieren(text, size);
    // Line ends are always unified to line feeds.
    if (repaired.find('\r') != std::string::npos || plain.find('\r') != std::string::npos) abort();

    QByteArray bytes = QByteArray::fromStdString(repaired);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ISO12642_QFile_Scanner scanner(buffer);
    QuellmarkeFile_Parser parser(scanner);
    const int r = parser.parse();
    if (r != 0 && r != -1) abort();
    return 0;
}
