// libFuzzer target: the CGATS tokeniser and parsers on arbitrary bytes. Build and run with
// scripts/fuzz.sh. Every input must end in a result of 0 or -1 without a fault or a hang.
#include <QBuffer>
#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <cstdlib>

#include "ISO12642_Parser.h"
#include "ISO12642_Scanner.h"
#include "QuellmarkeFile_Parser.h"

namespace {

void silent(QtMsgType, const QMessageLogContext&, const QString&) {}

template <class Parser>
void parseWith(const QByteArray& text, bool readsData)
{
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ISO12642_QFile_Scanner scanner(buffer);
    Parser parser(scanner);
    const int r = parser.parse();
    if (r != 0 && r != -1) abort();
    // What a successful parse promises its users: one row of every field for each set.
    if (readsData && r == 0) {
        if (parser.numberOfSets < 0 || size_t(parser.numberOfSets) != parser.rows.size()) abort();
        for (const auto& row : parser.rows)
            if (row.size() != size_t(parser.numberOfFields)) abort();
    }
    for (const QString& column : parser.getOrderedColumns()) (void)parser.getColumnValue(0, column);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    parseWith<ISO12642_Parser>(text, true);
    parseWith<QuellmarkeFile_Parser>(text, true);
    parseWith<LinearizationParser>(text, false); // reads only a linearization block
    return 0;
}
