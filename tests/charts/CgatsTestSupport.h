// Shared by the CGATS tests: a text in memory, its scanner and a parser over it.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <ostream>
#include <string>

#include "ISO12642_Scanner.h"

template <class Parser>
struct CgatsParse
{
    explicit CgatsParse(const QByteArray& text) : bytes(text), buffer(&bytes), scanner((buffer.open(QIODevice::ReadOnly), buffer)), parser(scanner) {}
    int run() { return parser.parse(); }

    QByteArray bytes;
    QBuffer buffer;
    ISO12642_QFile_Scanner scanner;
    Parser parser;
};

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A message handler that drops every message: the parsers' warnings about hostile input would
// flood the test log.
inline void silentMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// The error text as Latin-1 bytes, for readable failure messages.
inline std::string errors(const QString& text) { return text.toStdString(); }
