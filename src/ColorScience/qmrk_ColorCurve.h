#pragma once
// Tone curves of one or more colour channels, each a set of points (x to y) with an x and a y
// range, stored as an XML curve file (settings format "xml"). A camera's film curve is such a
// file: a one-channel curve of type "n".
//
// The type names the channels: "multiChannel" followed by a number N (the token in any letter
// case) has the channels "0" .. "N-1"; any other type has one channel per character, named by it
// ("rgb": r, g, b). Types of more than kMaxChannels channels are refused (no channels): the type
// comes from files, and a huge count must not turn into a huge allocation.

#include "qmrk_BezierLut.h"
#include "qmrk_Spline1.h"

#include <QMap>
#include <QString>
#include <QVector>

class qmrk_ColorCurve
{
public:
    struct tableT
    {
        double xMin = 0.0;
        double xMax = 0.0;
        double yMin = 0.0;
        double yMax = 0.0;
        QMap<double, double> points;
    };

    static const QString cMultiChannelToken;
    static constexpr int kMaxChannels = 64;

    qmrk_ColorCurve();
    explicit qmrk_ColorCurve(const QString& path);
    virtual ~qmrk_ColorCurve();

    // --- type and channels ---
    void setType(const QString& type);
    QString type() const;
    static bool isMultiChannel(const QString& type);
    static int channels(const QString& type);
    static QString channelName(const QString& type, int channel);
    int channels() const;
    void clear();
    void clear(int channel);

    // --- queries ---
    bool isEmpty() const;
    bool isEmpty(int channel) const;
    int size(int channel) const;
    // True when y never falls as x rises (the channel can be inverted without folding).
    bool isMonotonicallyInc(int channel) const;
    bool isMonotonicallyInc() const;
    const tableT* channel(int channel) const;

    // --- editing ---
    void setRanges(double xMin, double xMax, double yMin, double yMax, int channel);
    void addPoint(double x, double y, int channel);
    void removePoint(double x, int channel);
    // Exchanges x and y of every point (and the x and y ranges); of points sharing a y the one
    // with the larger x wins.
    void transpose(int channel);
    void transpose();

    // --- conversions ---
    // The channel in percent (100 x, 100 y) as a Bezier curve of 256 entries 0..255.
    qmrk_BezierLut toBezierLut(int channel) const;
    qmrk_Spline1 toSpline1(int channel) const;

    // --- files ---
    // Writes the curve file through a temporary file that replaces the old one only when
    // everything was written; false (the old file untouched) otherwise.
    bool save(const QString& path) const;
    // Reads a curve file; a missing or unreadable file gives an empty curve without channels.
    // False when the file could not be read as XML.
    bool load(const QString& path);

    // The text of a channel's "table" value.
    static QString pointText(const QMap<double, double>& points);

private:
    bool validChannel(int channel) const;

    QString m_type;
    QVector<tableT> m_channels;
};
