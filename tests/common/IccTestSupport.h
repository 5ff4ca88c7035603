// Checks of the profiles we write by tools that share no code with ours: LittleCMS (open, sizes,
// every tag read with its error handler installed) and ArgyllCMS (iccdump -v3, xicclu).
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "vx_wait.h"

inline uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

inline std::string sigText(const std::vector<uint8_t>& b, size_t at)
{
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The tag table: signature, offset, size per entry.
struct TagEntry
{
    std::string sig;
    uint32_t offset, size;
};

inline std::vector<TagEntry> tagTable(const std::vector<uint8_t>& b)
{
    std::vector<TagEntry> tags;
    const uint32_t n = be32(b, 128);
    for (uint32_t i = 0; i < n && 132 + 12 * (i + 1) <= b.size(); ++i)
        tags.push_back({sigText(b, 132 + 12 * i), be32(b, 136 + 12 * i), be32(b, 140 + 12 * i)});
    return tags;
}

namespace lcms_check {
inline int& errors()
{
    static int n = 0;
    return n;
}
inline void handler(cmsContext, cmsUInt32Number, const char* text)
{
    ++errors();
    ADD_FAILURE() << "LittleCMS: " << text;
}
} // namespace lcms_check

// Opens the profile in LittleCMS with an error handler, checks the declared size, the required
// tags and reads every tag (known ones decoded, private ones raw).
inline void expectLittleCMSReads(const std::vector<uint8_t>& bytes, const std::vector<const char*>& required)
{
    cmsSetLogErrorHandler(lcms_check::handler);
    lcms_check::errors() = 0;
    ASSERT_GE(bytes.size(), 132u);
    EXPECT_EQ(be32(bytes, 0), bytes.size());
    cmsHPROFILE p = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    ASSERT_NE(p, nullptr);
    for (const char* r : required) {
        const cmsTagSignature sig = cmsTagSignature(be32(std::vector<uint8_t>(r, r + 4), 0));
        EXPECT_TRUE(cmsIsTag(p, sig)) << "missing " << r;
    }
    const cmsInt32Number n = cmsGetTagCount(p);
    for (cmsInt32Number i = 0; i < n; ++i) {
        const cmsTagSignature sig = cmsGetTagSignature(p, cmsUInt32Number(i));
        char name[5] = {char(sig >> 24), char(sig >> 16), char(sig >> 8), char(sig), 0};
        const bool privateTag = !std::strcmp(name, "Exif") || !std::strcmp(name, "wofl") || !std::strcmp(name, "P1MX");
        if (!privateTag) {
            EXPECT_NE(cmsReadTag(p, sig), nullptr) << "tag " << name;
        } else {
            EXPECT_GT(cmsReadRawTag(p, sig, nullptr, 0), 0u) << "tag " << name;
        }
    }
    cmsCloseProfile(p);
    EXPECT_EQ(lcms_check::errors(), 0);
    cmsSetLogErrorHandler(nullptr);
}

inline QString argyllTool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// iccdump -v3 of a version 2 profile: its output, empty when the tool failed or reported an
// error or a warning.
inline QString iccdump(const std::string& path)
{
    QProcess p;
    p.start(argyllTool("iccdump"), {QStringLiteral("-v3"), QString::fromStdString(path)});
    if (!p.waitForFinished(kVxWaitMs) || p.exitCode() != 0) return QString();
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    if (out.contains(QStringLiteral("rror"), Qt::CaseInsensitive) || out.contains(QStringLiteral("arning"))) {
        ADD_FAILURE() << out.left(2000).toStdString();
        return QString();
    }
    return out;
}

// xicclu of device values (0 .. 1, one triple per line) to Lab through a profile.
inline std::vector<std::vector<double>> xiccluLab(const std::string& path, const std::vector<std::vector<double>>& in)
{
    QProcess p;
    p.start(argyllTool("xicclu"), {QStringLiteral("-v0"), QStringLiteral("-ff"), QStringLiteral("-ir"),
                                   QStringLiteral("-pl"), QString::fromStdString(path)});
    std::vector<std::vector<double>> out;
    if (!p.waitForStarted()) return out;
    QByteArray input;
    for (const auto& v : in) {
        for (double x : v) input += QByteArray::number(x, 'f', 8) + ' ';
        input += '\n';
    }
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(kVxWaitMs)) return out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 3) continue;
        out.push_back({f[0].toDouble(), f[1].toDouble(), f[2].toDouble()});
    }
    return out;
}
