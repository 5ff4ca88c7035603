#pragma once
// Writes small DNG camera profile files for the tests: a header in either byte order, one
// directory at offset 8 and the value data after it. Entries can also be given raw (any type,
// count and value field), so that malformed files are as easy to make as good ones.

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstring>
#include <vector>

// Two colour matrices of a real camera (rows in file order), for profiles that need one or two.
constexpr double kDcpSampleColorMatrix[3][3] = {
    {0.7058, -0.1129, -0.0798}, {-0.4498, 1.2382, 0.2563}, {-0.0903, 0.2038, 0.6464}};
constexpr double kDcpSampleColorMatrix2[3][3] = {
    {0.6444, -0.0904, -0.0893}, {-0.4563, 1.2308, 0.2535}, {-0.0903, 0.1534, 0.6760}};

class DcpTestWriter
{
public:
    explicit DcpTestWriter(bool bigEndian = false) : mBig(bigEndian) {}

    // Data of up to four bytes go into the value field itself, as TIFF writers put them; longer
    // data are appended to the value area and the field holds their offset.
    void addData(quint16 tag, quint16 type, quint32 count, const QByteArray& data)
    {
        if (data.size() <= 4)
            mEntries.push_back({tag, type, count, 0, data + QByteArray(4 - data.size(), '\0'), false, true});
        else
            mEntries.push_back({tag, type, count, 0, data, true});
    }
    // A value field written as given.
    void addRaw(quint16 tag, quint16 type, quint32 count, quint32 field)
    {
        mEntries.push_back({tag, type, count, field, QByteArray(), false});
    }
    void addShort(quint16 tag, quint16 value)
    {
        // The short sits in the first two bytes of the field, in the file's byte order.
        QByteArray f = u16(value) + QByteArray(2, '\0');
        mEntries.push_back({tag, 3, 1, 0, f, false, true});
    }
    void addLong(quint16 tag, quint32 value) { addRaw(tag, 4, 1, value); }
    void addMatrix(quint16 tag, const double m[3][3], qint32 denominator = 10000)
    {
        QByteArray d;
        for (int i = 0; i < 9; ++i) {
            d += u32(quint32(qint32(std::lround(m[i / 3][i % 3] * denominator))));
            d += u32(quint32(denominator));
        }
        addData(tag, 10, 9, d);
    }
    void addFloats(quint16 tag, const std::vector<float>& values)
    {
        QByteArray d;
        for (float f : values) {
            quint32 bits;
            std::memcpy(&bits, &f, 4);
            d += u32(bits);
        }
        addData(tag, 11, quint32(values.size()), d);
    }
    void addLongs(quint16 tag, const std::vector<quint32>& values)
    {
        QByteArray d;
        for (quint32 v : values)
            d += u32(v);
        addData(tag, 4, quint32(values.size()), d);
    }
    void addText(quint16 tag, const QByteArray& text, quint16 type = 2)
    {
        addData(tag, type, quint32(text.size()), text);
    }

    QByteArray bytes(quint32 entryCount = 0xFFFFFFFF) const
    {
        const quint32 n = entryCount == 0xFFFFFFFF ? quint32(mEntries.size()) : entryCount;
        QByteArray out = mBig ? QByteArray("MM") + u16(0x4352) : QByteArray("II") + u16(0x4352);
        out += u32(8);
        out += u16(quint16(n));
        quint32 dataPos = 8 + 2 + 12 * quint32(mEntries.size());
        QByteArray data;
        for (const Entry& e : mEntries) {
            out += u16(e.tag) + u16(e.type) + u32(e.count);
            if (e.literal)
                out += e.data;
            else if (e.hasData) {
                out += u32(dataPos + quint32(data.size()));
                data += e.data;
                while (data.size() % 4)
                    data += '\0';
            } else
                out += u32(e.field);
        }
        return out + data + QByteArray(4, '\0');
    }

    QByteArray u16(quint16 v) const
    {
        char b[2] = {char(v & 0xFF), char(v >> 8)};
        if (mBig)
            std::swap(b[0], b[1]);
        return QByteArray(b, 2);
    }
    QByteArray u32(quint32 v) const
    {
        char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
        if (mBig) {
            std::swap(b[0], b[3]);
            std::swap(b[1], b[2]);
        }
        return QByteArray(b, 4);
    }

private:
    struct Entry
    {
        quint16 tag;
        quint16 type;
        quint32 count;
        quint32 field;
        QByteArray data;
        bool hasData;
        bool literal = false; // data is the four bytes of the field itself
    };
    bool mBig;
    std::vector<Entry> mEntries;
};
