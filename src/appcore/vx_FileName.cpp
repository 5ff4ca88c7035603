// File-name components made from typed or outside text.

#include "vx_FileName.h"

#include <QFile>

namespace {

// A character no file-name component may hold: separators of either platform and control
// characters (NUL ends the name for the system, the others hide in listings and logs).
bool isRefusedCharacter(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
}

// Whether position i starts half of a surrogate pair (the other half missing).
bool isLoneSurrogate(const QString& text, int i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

int encodedSize(const QString& text) { return QFile::encodeName(text).size(); }

} // namespace

bool vx_isSafeFileName(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.startsWith(QLatin1Char('.')))
        return false;  // also "." and ".."
    for (int i = 0; i < fileName.size(); ++i)
        if (isRefusedCharacter(fileName[i]) || isLoneSurrogate(fileName, i))
            return false;
    return encodedSize(fileName) <= cMaxFileNameBytes;
}

bool vx_isFileNameTooLong(const QString& fileName) { return encodedSize(fileName) > cMaxFileNameBytes; }

QString vx_safeFileName(const QString& base, const QString& suffix)
{
    QString safe;
    safe.reserve(base.size());
    for (int i = 0; i < base.size(); ++i)
        safe += isRefusedCharacter(base[i]) || isLoneSurrogate(base, i) ? QLatin1Char('_') : base[i];
    if (safe.startsWith(QLatin1Char('.')))
        safe[0] = QLatin1Char('_');
    if (safe.isEmpty())
        safe = QStringLiteral("_");
    // Cut whole characters from the end until the name with its suffix fits. Every two code
    // units take at least one byte, so a fitting name has at most 2 * room of them: a longer text
    // (a camera's make read from a file may be any length) is cut to that first, and the cut
    // below, which encodes the name once per character, stays short.
    const int room = cMaxFileNameBytes - encodedSize(suffix);
    const int most = 2 * qMax(room, 1);
    if (safe.size() > most)
        safe.truncate(safe.at(most - 1).isHighSurrogate() ? most - 1 : most);
    while (safe.size() > 1 && encodedSize(safe) > room)
        safe.chop(safe.size() > 1 && safe.at(safe.size() - 1).isLowSurrogate() ? 2 : 1);
    return safe;
}
