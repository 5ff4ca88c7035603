// The form of an entry of the register of unfinished saves, written and read in one place: the
// records a save writes, and the reader of this version's form and of the forms earlier versions
// wrote (UnfinishedSave in FileBesideParts.h).
#include "FileBesideParts.h"

#include <QList>

#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace vx_platform::beside {

// The identity as an entry of the register holds it: device and inode in decimal, then the
// birth time ("b" seconds "." nanoseconds) and the handle ("h" type ":" hex) where there are
// ones, with one space between. Entries of older versions hold the device and inode alone.
QByteArray identityText(const FileIdentity& id)
{
    QByteArray text = QByteArray::number(id.dev) + ' ' + QByteArray::number(id.ino);
    if (id.hasBirth)
        text += " b" + QByteArray::number(id.birthSec) + '.' + QByteArray::number(id.birthNsec);
    if (!id.handle.isEmpty())
        text += " h" + id.handle;
    return text;
}

namespace {

// The file a save makes, at the end of the field of its temporary: " s" and its path in hex.
QByteArray savingText(const QByteArray& savingAs) { return savingAs.isEmpty() ? QByteArray() : " s" + savingAs.toHex(); }

// Takes the file a save makes off the end of the field of its temporary, where it is there.
bool takeSaving(QByteArray* field, QByteArray* savingAs)
{
    const int at = field->lastIndexOf(" s");
    if (at < 0)
        return true;
    const QByteArray hex = field->mid(at + 2);
    if (hex.isEmpty() || hex.size() % 2 != 0 || !isLowerHex(hex))
        return false;
    *savingAs = QByteArray::fromHex(hex);
    field->truncate(at);
    return savingAs->startsWith('/');
}

} // namespace

QByteArray pendingRecord(const QByteArray& tempPath, quint64 folderDev, const QByteArray& savingAs)
{
    return tempPath + '\0' + "p " + QByteArray::number(folderDev) + savingText(savingAs) + '\0';
}

QByteArray temporaryRecord(const QByteArray& tempPath, const FileIdentity& id, const FileIdentity* folder,
                           const QByteArray& savingAs)
{
    // The folder's identity after the file's, behind " d ", in the same field: so that a start
    // tells the save's folder from another at its path (another disk there, the folder made anew).
    return tempPath + '\0' + identityText(id) + (folder ? " d " + identityText(*folder) : QByteArray())
           + savingText(savingAs) + '\0';
}

QByteArray intentRecord(const QByteArray& claimPath, quint64 size, const QByteArray& token)
{
    return claimPath + '\0' + 'w' + QByteArray::number(size) + " t" + token + '\0';
}

QByteArray keptRecord(const FileIdentity* folder)
{
    return QByteArray(cKeptMark) + (folder ? ' ' + identityText(*folder) : QByteArray()) + '\0';
}

namespace {

// A number as a save writes it: decimal digits only, no sign, no space, no leading zero, not past
// 64 bits.
bool parseNumber(const QByteArray& digits, quint64* value)
{
    if (digits.isEmpty() || digits.size() > 20 || (digits.size() > 1 && digits.at(0) == '0'))
        return false;
    quint64 n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        const quint64 digit = quint64(c - '0');
        if (n > (~quint64(0) - digit) / 10)
            return false;
        n = n * 10 + digit;
    }
    *value = n;
    return true;
}

// A handle as a save writes it: its type in decimal, ":", and its bytes in lower-case hex.
bool parseHandle(const QByteArray& text, QByteArray* handle)
{
    const int colon = text.indexOf(':');
    quint64 type = 0;
    if (colon < 0 || !parseNumber(text.left(colon), &type) || type > quint64(INT_MAX))
        return false;
    const QByteArray hex = text.mid(colon + 1);
    if (hex.isEmpty() || hex.size() % 2 != 0 || hex.size() > 2 * MAX_HANDLE_SZ || !isLowerHex(hex))
        return false;
    *handle = text;
    return true;
}

// The identity as identityText writes it, or as older versions did (device and inode alone).
bool parseIdentity(const QByteArray& text, FileIdentity* id)
{
    const QList<QByteArray> parts = text.split(' ');
    if (parts.size() < 2 || !parseNumber(parts.at(0), &id->dev) || !parseNumber(parts.at(1), &id->ino))
        return false;
    int at = 2;
    if (at < parts.size() && parts.at(at).startsWith('b')) {
        const QByteArray birth = parts.at(at++).mid(1);
        const int dot = birth.indexOf('.');
        if (dot < 0 || !parseNumber(birth.left(dot), &id->birthSec) || !parseNumber(birth.mid(dot + 1), &id->birthNsec)
            || id->birthNsec >= 1000000000u)
            return false;
        id->hasBirth = true;
    }
    if (at < parts.size() && parts.at(at).startsWith('h') && !parseHandle(parts.at(at++).mid(1), &id->handle))
        return false;
    return at == parts.size();
}

// The intent as listIntent writes it: "w" and the temporary's size in decimal, then " t" and the
// token (32 lower-case hex digits); the version before this one added " f" and the bits and count of
// a mark it left in the folder (48), and earlier ones wrote " m" and a mode in decimal instead of the
// token.
bool parseIntent(const QByteArray& text, UnfinishedSave* save)
{
    const QList<QByteArray> parts = text.split(' ');
    if (parts.size() < 2 || parts.size() > 3 || !parts.at(0).startsWith('w') || !parseNumber(parts.at(0).mid(1), &save->tempSize))
        return false;
    const QByteArray last = parts.at(1).mid(1);
    if (parts.at(1).startsWith('t')) {
        if (last.size() != 32 || !isLowerHex(last))
            return false;
        save->token = last;
        // The previous version's mark of the folder is of the form, and decides nothing.
        if (parts.size() == 3) {
            const QByteArray mark = parts.at(2).mid(1);
            if (!parts.at(2).startsWith('f') || mark.size() != 48 || !isLowerHex(mark))
                return false;
        }
    } else if (parts.size() != 2) {
        return false;
    } else if (!parts.at(1).startsWith('m') || !parseNumber(last, &save->intentMode) || save->intentMode > 07777) {
        return false;
    }
    save->hasIntent = true;
    return true;
}

} // namespace

// Reads the entry open as fd: true only when it is exactly what a save writes, an absolute path,
// a zero byte, the identity (above), " d " and its folder's identity where the save had one, " s"
// and the absolute path of the file the save was making in hex (not in earlier versions), and
// a zero byte (or, for a temporary about to be made by its
// name, "p", its folder's device, the file the save was making as above, and a zero byte, where the version before this one added " f" for
// a folder on a disk through FUSE); where the save was to take its name with a file of its own, that
// name's absolute path and the intent (above), each with its zero byte; then, where a start kept
// the temporary, "k", a space and its folder's identity (earlier versions: "k" alone) and a zero
// byte, and where a start told the copy of the whole new file, "c" and a zero byte (the two in the
// order the starts added them). Entries of earlier
// versions hold, after the intent, the empty file's identity and its mode; the first of them,
// after the name, the empty file's identity alone. An entry cut short (a disk that lost the
// write) or changed is not one whose file can be proven the save's.
bool readEntry(int fd, UnfinishedSave* save)
{
    // Two paths of at most PATH_MAX bytes each; more is no entry of ours.
    char buffer[16384];
    const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0 || size_t(n) == sizeof buffer)
        return false;
    const QByteArray bytes(buffer, int(n));
    if (!bytes.endsWith('\0'))
        return false;
    QList<QByteArray> fields = bytes.left(bytes.size() - 1).split('\0');
    // The marks starts add: once one found the temporary in its folder and kept it, with that
    // folder's identity where it had one; once one told the copy of the whole new file.
    for (int mark = 0; mark < 2 && fields.size() > 2; ++mark) {
        if (!save->keptBefore && (fields.last() == cKeptMark || fields.last().startsWith(QByteArray(cKeptMark) + ' '))) {
            if (fields.last() != cKeptMark && !parseIdentity(fields.last().mid(2), &save->keptIn))
                return false;
            save->keptBefore = true;
        } else if (!save->handedOver && fields.last() == cHandedOverMark) {
            save->handedOver = true;
        } else {
            break;
        }
        fields.removeLast();
    }
    // The file the save was making, at the end of the temporary's field (not in earlier versions).
    if (fields.size() < 2 || !takeSaving(&fields[1], &save->savingAs))
        return false;
    if (fields.size() == 2 && fields.at(1).startsWith("p ")) {
        const QList<QByteArray> parts = fields.at(1).split(' ');
        if (parts.size() > 3 || !parseNumber(parts.at(1), &save->identity.dev) || (parts.size() == 3 && parts.at(2) != "f"))
            return false;
        save->tempPath = fields.at(0);
        save->pending = true;
        return save->tempPath.startsWith('/');
    }
    const bool intent = fields.size() >= 4 && fields.at(3).startsWith('w');
    const bool tokenIntent = intent && fields.at(3).contains(" t");
    if (intent ? fields.size() != 4 && (tokenIntent || fields.size() != 6) : fields.size() != 2 && fields.size() != 4 && fields.size() != 5)
        return false;
    for (int path = 0; path < 4 && path < fields.size(); path += 2)
        if (!fields.at(path).startsWith('/'))
            return false;
    // The folder's identity behind " d ", where the save could have it (not in earlier versions).
    const int folderAt = fields.at(1).indexOf(" d ");
    if (!parseIdentity(folderAt < 0 ? fields.at(1) : fields.at(1).left(folderAt), &save->identity))
        return false;
    if (folderAt >= 0 && !parseIdentity(fields.at(1).mid(folderAt + 3), &save->folder))
        return false;
    save->folderListed = folderAt >= 0;
    if (intent && !parseIntent(fields.at(3), save))
        return false;
    // Where the empty file's identity and mode are.
    const int claimAt = intent ? 4 : 3;
    if (fields.size() > claimAt && !parseIdentity(fields.at(claimAt), &save->claimIdentity))
        return false;
    if (fields.size() > claimAt + 1 && (!parseNumber(fields.at(claimAt + 1), &save->claimMode) || save->claimMode > 07777))
        return false;
    save->tempPath = fields.at(0);
    save->claimPath = fields.size() >= 4 ? fields.at(2) : QByteArray();
    save->claimListed = fields.size() > claimAt;
    return true;
}

} // namespace vx_platform::beside
