#include "ImageFileShape.h"

#include <QIODevice>
#include <QtEndian>

#include <cstdlib>

namespace {

// The bytes of a device one at a time, read in pieces; -1 at its end.
class ByteStream
{
public:
    explicit ByteStream(QIODevice& device) : _device(device) {}
    int next()
    {
        if (_at == _size) {
            _size = _device.read(_piece, sizeof _piece);
            _at = 0;
            if (_size <= 0) {
                _size = 0;
                return -1;
            }
        }
        return static_cast<unsigned char>(_piece[_at++]);
    }

private:
    QIODevice& _device;
    char _piece[64 * 1024];
    qint64 _size = 0;
    qint64 _at = 0;
};

// The byte after the next 0xFF run: a marker code, or -1 at the end. Bytes before the 0xFF are
// skipped as the JPEG decoder skips them.
int nextMarker(ByteStream& in)
{
    int c = in.next();
    while (c >= 0 && c != 0xFF)
        c = in.next();
    while (c == 0xFF)
        c = in.next();
    return c;
}

} // namespace

bool vx_jpegReachesEnd(QIODevice& device)
{
    if (!device.seek(0))
        return false;
    ByteStream in(device);
    if (in.next() != 0xFF || in.next() != 0xD8)
        return false;
    int marker = nextMarker(in);
    for (;;) {
        if (marker < 0)
            return false;
        if (marker == 0xD9) // EOI
            return true;
        // Markers without a segment: TEM and the restart markers.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            marker = nextMarker(in);
            continue;
        }
        const int high = in.next(), low = in.next();
        if (low < 0)
            return false;
        for (int n = high * 256 + low - 2; n > 0; --n)
            if (in.next() < 0)
                return false;
        if (marker != 0xDA) { // not SOS: the next segment follows
            marker = nextMarker(in);
            continue;
        }
        // The scan's entropy-coded data end at the first marker that is neither a stuffed zero
        // byte nor a restart marker.
        for (;;) {
            int c = in.next();
            if (c < 0)
                return false;
            if (c != 0xFF)
                continue;
            while (c == 0xFF)
                c = in.next();
            if (c < 0)
                return false;
            if (c != 0 && !(c >= 0xD0 && c <= 0xD7)) {
                marker = c;
                break;
            }
        }
    }
}

bool vx_bmpPixelsFit(QIODevice& device)
{
    if (!device.seek(0))
        return true;
    const qint64 fileSize = device.size();
    const QByteArray h = device.read(38);
    if (h.size() < 26 || !h.startsWith("BM"))
        return true;
    const uchar* b = reinterpret_cast<const uchar*>(h.constData());
    const quint64 offset = qFromLittleEndian<quint32>(b + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(b + 14);
    quint64 width = 0, height = 0, bits = 0, compression = 0, imageSize = 0;
    if (headerSize == 12) { // OS/2 core header
        width = qFromLittleEndian<quint16>(b + 18);
        height = qFromLittleEndian<quint16>(b + 20);
        bits = qFromLittleEndian<quint16>(b + 24);
    } else if (headerSize >= 40 && h.size() >= 38) {
        width = quint64(std::llabs(qFromLittleEndian<qint32>(b + 18)));
        height = quint64(std::llabs(qFromLittleEndian<qint32>(b + 22))); // negative: rows top down
        bits = qFromLittleEndian<quint16>(b + 28);
        compression = qFromLittleEndian<quint32>(b + 30);
        imageSize = qFromLittleEndian<quint32>(b + 34);
    } else {
        return true;
    }
    const quint64 size = quint64(fileSize);
    if (offset > size)
        return false;
    const quint64 room = size - offset;
    if (compression == 1 || compression == 2) // run lengths: the header names their size
        return imageSize <= room;
    if (compression != 0 && compression != 3 && compression != 6)
        return true;
    if (width == 0 || height == 0 || bits == 0)
        return true;
    // Rows are padded to 4 bytes; Qt's reader reads each row with its padding.
    const quint64 stride = (width * bits + 31) / 32 * 4;
    return room / stride >= height;
}

bool vx_isImageFormatNotRead(const QByteArray& head)
{
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a") || head.startsWith("8BPS")
        || head.startsWith(QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12))
        || (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP"))
        return true;
    // ISO base media files name their kind at byte 4; a camera's raw file of that form (crx) is
    // not among these.
    if (head.mid(4, 4) == "ftyp") {
        const QByteArray brand = head.mid(8, 4);
        for (const char* kind : {"heic", "heix", "mif1", "msf1", "avif", "avis"})
            if (brand == kind)
                return true;
    }
    return false;
}

bool vx_isPng(const QByteArray& head) { return head.startsWith("\x89PNG\r\n\x1a\n"); }
