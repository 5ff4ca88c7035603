#include "FolderNames.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>

namespace vx_platform {

namespace {

// The length of the UTF-8 sequence of one character that begins at bytes[i], 0 where none does
// (a stray byte, a cut or overlong sequence, a surrogate, a value past U+10FFFF).
int utf8SequenceAt(const QByteArray& bytes, int i)
{
    const auto at = [&bytes](int k) { return uchar(bytes.at(k)); };
    const uchar c = at(i);
    const int n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > bytes.size()) return 0;
    for (int k = 1; k < n; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    // the second byte's range that leaves out overlong forms, surrogates and values too large
    if (n == 3 && ((c == 0xE0 && at(i + 1) < 0xA0) || (c == 0xED && at(i + 1) > 0x9F))) return 0;
    if (n == 4 && ((c == 0xF0 && at(i + 1) < 0x90) || (c == 0xF4 && at(i + 1) > 0x8F))) return 0;
    return n;
}

bool endsWith(const QByteArray& name, const QByteArray& suffix, bool caseSensitive)
{
    if (name.size() < suffix.size()) return false;
    const QByteArray end = name.right(suffix.size());
    return caseSensitive ? end == suffix : end.toLower() == suffix.toLower();
}

} // namespace

QString readableFileName(const QByteArray& bytes)
{
    QString text;
    for (int i = 0; i < bytes.size();) {
        if (const int n = utf8SequenceAt(bytes, i)) {
            text += QString::fromUtf8(bytes.constData() + i, n);
            i += n;
            continue;
        }
        text += QStringLiteral("\\x") + QString::number(uchar(bytes.at(i)), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        ++i;
    }
    return text;
}

QStringList namesNotInTheFileNameEncoding(const QString& folder, const QByteArray& suffix, bool caseSensitive)
{
    DIR* listing = opendir(QFile::encodeName(folder).constData());
    if (!listing) return {};
    QList<QByteArray> found;
    while (const dirent* entry = readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') || !endsWith(name, suffix, caseSensitive)) continue;
        if (QFile::encodeName(QFile::decodeName(name)) != name) found << name;
    }
    closedir(listing);
    std::sort(found.begin(), found.end());
    QStringList names;
    for (const QByteArray& name : found) names << readableFileName(name);
    return names;
}

} // namespace vx_platform
