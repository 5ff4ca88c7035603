// Shared helpers of the test programs.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

// The private folder of this test run (vx_private_home.h); HOME, the XDG folders and TMPDIR lie in it.
const std::string& vxTestSandbox();

// Writes bytes to a file of the sandbox (name relative to it); returns its path, empty on failure.
std::string vxWriteSandboxFile(const std::string& name, const std::string& bytes);

// The bytes of a file; empty when it cannot be read.
QByteArray vxReadFile(const QString& path);

// Writes bytes to path; returns the path, empty on failure.
QString vxWriteFile(const QString& path, const QByteArray& bytes);

// Makes a FIFO at path (a file of the program's kinds in name only: opening it for reading blocks
// until a writer comes); returns the path, empty on failure.
QString vxMakeFifo(const QString& path);
