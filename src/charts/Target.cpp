#include "Target.h"
#include "vx_ChartsLog.h"

#include "CIEColor.h"
#include "CgatsFilter.h"
#include "CgatsWords.h"
#include "ISO12642_Scanner.h"
#include "Patch.h"
#include "QuellmarkeFile_Parser.h"

#include "patchdata/LightnessCorrection.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <utility>

TargetIF::~TargetIF() = default;

namespace {

// No colour value (L*a*b*, XYZ, remission in percent, device RGB) comes near this; beyond it a
// value would overflow the single-precision colour computations into infinities.
constexpr double kMaxValue = 1e6;

// Whether text is a number a colour value can be: finite and within kMaxValue.
bool isColourNumber(const QString& text, double* value = nullptr)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (value)
        *value = v;
    return ok && std::isfinite(v) && std::fabs(v) <= kMaxValue;
}

// A value of the data block; a missing value, a text that is no number and a number no colour
// can have read as 0 (a chart definition's device values; reference data are refused first).
double columnValue(QuellmarkeFile_Parser& parser, int set, const QString& column)
{
    double v = 0.0;
    return isColourNumber(parser.getColumnValue(set, column), &v) ? v : 0.0;
}

struct ControlCode
{
    const char* code;
    PatchIF::PatchType type;
    PatchIF::PrimaryType primary;
};

const ControlCode kControlCodes[] = {
    {"I", PatchIF::PatchIgnored, PatchIF::PrimaryNone},
    {"N", PatchIF::PatchNormal, PatchIF::PrimaryNone},
    {"LC", PatchIF::PatchLightnessControl, PatchIF::PrimaryNone},
    {"BK", PatchIF::PatchBlack, PatchIF::PrimaryNone},
    {"GB", PatchIF::PatchGreyBalance, PatchIF::PrimaryNone},
    {"GBW", PatchIF::PatchGreyBalance, PatchIF::PrimaryWhite},
    {"PC", PatchIF::PatchNormal, PatchIF::PrimaryCyan},
    {"PM", PatchIF::PatchNormal, PatchIF::PrimaryMagenta},
    {"PY", PatchIF::PatchNormal, PatchIF::PrimaryYellow},
    {"PK", PatchIF::PatchNormal, PatchIF::PrimaryBlack},
    {"PR", PatchIF::PatchNormal, PatchIF::PrimaryRed},
    {"PG", PatchIF::PatchNormal, PatchIF::PrimaryGreen},
    {"PB", PatchIF::PatchNormal, PatchIF::PrimaryBlue},
};

// RGB of a chart definition to a device byte: rounded half up, limited to 0..255.
unsigned char deviceByte(double v)
{
    const double r = std::trunc(v + 0.5);
    return r <= 0.0 ? 0 : r >= 255.0 ? 255 : static_cast<unsigned char>(r);
}

// Spectral data whose largest value exceeds this are percentages.
constexpr double kPercentThreshold = 3.0;

} // namespace

Target::Target() = default;

Target::Target(const Target& other)
    : spectralPrefix_(other.spectralPrefix_),
      parseError_(other.parseError_),
      valueFault_(other.valueFault_),
      columns_(other.columns_),
      rows_(other.rows_),
      referenceLines_(other.referenceLines_),
      definitionLines_(other.definitionLines_),
      patches_(other.patches_),
      noDeviceValues_(other.noDeviceValues_),
      numInputChannels_(other.numInputChannels_),
      neutralizeFactors_(other.neutralizeFactors_),
      scaleRGBFactor_(other.scaleRGBFactor_),
      lift_(other.lift_)
{
}

Target& Target::operator=(const Target& other)
{
    if (this != &other) {
        Target copy(other);
        swap(copy);
    }
    return *this;
}

Target::~Target() = default;

void Target::swap(Target& other)
{
    using std::swap;
    swap(spectralPrefix_, other.spectralPrefix_);
    swap(parseError_, other.parseError_);
    swap(valueFault_, other.valueFault_);
    swap(columns_, other.columns_);
    swap(rows_, other.rows_);
    swap(referenceLines_, other.referenceLines_);
    swap(definitionLines_, other.definitionLines_);
    swap(patches_, other.patches_);
    swap(noDeviceValues_, other.noDeviceValues_);
    swap(numInputChannels_, other.numInputChannels_);
    swap(neutralizeFactors_, other.neutralizeFactors_);
    swap(scaleRGBFactor_, other.scaleRGBFactor_);
    swap(lift_, other.lift_);
}

bool Target::refIsISO12642(const QString& text) { return text.contains(QLatin1String("BEGIN_DATA")); }

QByteArray Target::cgats_max_korrigieren_proxy(const QString& text)
{
    const auto hit = repairCache_.constFind(text);
    if (hit != repairCache_.constEnd()) return hit.value();
    const QByteArray latin1 = text.toLatin1();
    const std::string repaired = cgats_max_korrigieren(latin1.constData(), static_cast<unsigned long>(latin1.size()));
    const QByteArray bytes(repaired.data(), int(repaired.size()));
    repairCache_.insert(text, bytes);
    return bytes;
}

// The repaired bytes go to the parser as they are: CGATS tokens are Latin-1, and a detour
// through UTF-8 would turn every non-ASCII letter of a patch name into "?".
int Target::loadReferenceFromISO12642(const QString& text, unsigned pass)
{
    if (text.isEmpty()) {
        qCDebug(vxCharts, "Target::loadReferenceFromISO12642: refData empty");
        return 6;
    }
    QByteArray bytes = cgats_max_korrigieren_proxy(text);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const int result = loadReferenceFromISO12642(buffer, pass);
    // The user looks for the column the file has, not the repair's name of it: the repair keeps
    // the fields in their places, so the file's own field in that place is named.
    if (result == kValueNotANumber) {
        const QStringList fields = cgatsFormatFields(text);
        if (valueFault_.field >= 0 && fields.size() == valueFault_.fields) valueFault_.column = fields[valueFault_.field];
    }
    return result;
}

int Target::loadDefFromISO12642(const QString& text)
{
    if (text.isEmpty()) {
        qCDebug(vxCharts, "Target::loadDefFromISO12642: empty TargetData");
        return 7;
    }
    const QByteArray latin1 = text.toLatin1();
    const std::string repaired = cgats_max_korrigieren(latin1.constData(), static_cast<unsigned long>(latin1.size()));
    QByteArray bytes(repaired.data(), int(repaired.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const int result = loadDefFromISO12642(buffer);
    if (result != 0) {
        qCDebug(vxCharts, "loadDef not ok.");
        rows_ = 0;
        columns_ = 0;
    }
    return result;
}

bool Target::parseInto(QuellmarkeFile_Parser& parser)
{
    if (parser.parse() == 0) return true;
    parseError_ = parser.errorText;
    return false;
}

int Target::loadReferenceFromISO12642(QBuffer& buffer, unsigned pass)
{
    parseError_.clear();
    valueFault_ = ValueFault();
    ISO12642_QFile_Scanner scanner(buffer);
    QuellmarkeFile_Parser parser(scanner);
    if (!parseInto(parser)) {
        referenceLines_ = 0;
        return 5;
    }
    if (pass == 1) {
        referenceLines_ = std::max(0, int(parser.numberOfSets));
        return 0;
    }
    if (pass != 2) return 10;

    // Everything that can refuse the data is settled before the first patch changes.
    const int space = findTargetColorSpace(parser);
    if (space == RefNone) return 10;
    int start = 0, end = 0, increment = 0;
    if (space == RefSpectral && !retrieveSpectrumSettings(parser, start, end, increment)) return 10;
    if (patches_.empty()) {
        // The new reference is the one as loaded.
        lift_->lifted = false;
        lift_->unlifted.clear();
        return 0;
    }

    // The context of this load's spectral colours; every colour made from it holds a share.
    const auto context = std::make_shared<const csContext>();
    std::vector<QString> spectralColumns;
    if (space == RefSpectral)
        for (int w = start; w <= end; w += increment) spectralColumns.push_back(spectralPrefix_ + QString::number(w));
    std::vector<double> values(spectralColumns.size());
    double largest = 0.0;

    // A value that is no number would be a black patch, or one of no colour, the fit pulled to it.
    {
        const QStringList columns = space == RefLab ? QStringList{QStringLiteral("LAB_L"), QStringLiteral("LAB_A"),
                                                                  QStringLiteral("LAB_B")}
                                    : space == RefXYZ ? QStringList{QStringLiteral("XYZ_X"), QStringLiteral("XYZ_Y"),
                                                                    QStringLiteral("XYZ_Z")}
                                                      : QStringList(spectralColumns.begin(), spectralColumns.end());
        int set = 0;
        for (const auto& patch : patches_) {
            if (patch->type() == PatchIF::PatchIgnored) continue;
            for (const QString& column : columns) {
                const QString text = parser.getColumnValue(set, column);
                if (isColourNumber(text)) continue;
                QString sample = parser.getColumnValue(set, QStringLiteral("SAMPLE_LOC"));
                if (sample.isEmpty()) sample = parser.getColumnValue(set, QStringLiteral("SAMPLE_ID"));
                valueFault_ = ValueFault{set + 1, sample, column, text, parser.columnIndex(column), parser.numberOfFields};
                return kValueNotANumber;
            }
            ++set;
        }
    }
    // The new reference is the one as loaded.
    lift_->lifted = false;
    lift_->unlifted.clear();

    int set = 0;
    for (const auto& patch : patches_) {
        if (patch->type() == PatchIF::PatchIgnored) continue;
        switch (space) {
        case RefLab:
            patch->setLab(columnValue(parser, set, QStringLiteral("LAB_L")), columnValue(parser, set, QStringLiteral("LAB_A")),
                          columnValue(parser, set, QStringLiteral("LAB_B")));
            break;
        case RefXYZ:
            patch->setXYZ(columnValue(parser, set, QStringLiteral("XYZ_X")), columnValue(parser, set, QStringLiteral("XYZ_Y")),
                          columnValue(parser, set, QStringLiteral("XYZ_Z")));
            break;
        default:
            for (size_t i = 0; i < spectralColumns.size(); ++i) {
                values[i] = columnValue(parser, set, spectralColumns[i]);
                largest = std::max(largest, values[i]);
            }
            patch->setSpect(values.data(), int(values.size()), start, increment, context);
            break;
        }
        ++set;
    }

    if (space == RefSpectral) {
        for (const auto& patch : patches_) {
            if (largest > kPercentThreshold) patch->scaleSpect(0.01);
            patch->normSpect(31, 400, 10);
        }
    }
    return 0;
}

int Target::loadDefFromISO12642(QBuffer& buffer)
{
    parseError_.clear();
    ISO12642_QFile_Scanner scanner(buffer);
    QuellmarkeFile_Parser parser(scanner);
    if (!parseInto(parser)) {
        definitionLines_ = 0;
        return 5;
    }

    patches_.clear();
    // New patches, unlifted, shared with no copy of this target.
    lift_ = std::make_shared<Lift>();
    definitionLines_ = 0;
    const QString rgb[3] = {QStringLiteral("RGB_R"), QStringLiteral("RGB_G"), QStringLiteral("RGB_B")};
    if (!parser.getColumnValue(0, rgb[0]).isEmpty() && !parser.getColumnValue(0, rgb[1]).isEmpty() &&
        !parser.getColumnValue(0, rgb[2]).isEmpty())
        noDeviceValues_ = 0;

    const int sets = std::max(0, int(parser.numberOfSets));
    patches_.reserve(size_t(sets));
    for (int i = 0; i < sets; ++i) {
        auto patch = std::make_shared<Patch>();
        if (noDeviceValues_ == 0) patch->setNumDevChannels(3);
        const QString control = parser.getColumnValue(i, QStringLiteral("CONTROL"));
        // A patch without a code is a normal patch; it is named so, because the code is a field
        // of every measurement-file line.
        patch->setControl(control.isEmpty() ? QStringLiteral("N") : control);
        for (const ControlCode& code : kControlCodes) {
            if (control == QLatin1String(code.code)) {
                patch->setType(code.type);
                patch->setPrimary(code.primary);
                break;
            }
        }
        // Every patch but an ignored one takes a reference set in pass 2, whatever its code, so
        // every one of them is counted against the reference data.
        if (patch->type() != PatchIF::PatchIgnored) ++definitionLines_;
        if (noDeviceValues_ == 0)
            for (int c = 0; c < 3; ++c) patch->setDevColor(c, deviceByte(columnValue(parser, i, rgb[c])));
        QString name = parser.getColumnValue(i, QStringLiteral("SAMPLE_LOC"));
        if (name.isEmpty()) name = parser.getColumnValue(i, QStringLiteral("SAMPLE_ID"));
        patch->setName(name);
        patches_.push_back(std::move(patch));
    }
    return definitionLines_ == referenceLines_ ? 0 : 9;
}

int Target::findTargetColorSpace(QuellmarkeFile_Parser& parser)
{
    const QStringList columns = parser.getOrderedColumns();
    static const char* const prefixes[] = {"R_", "SPECTRAL_", "nm_"};
    for (const QString& column : columns) {
        for (const char* prefix : prefixes) {
            if (column.startsWith(QLatin1String(prefix))) {
                spectralPrefix_ = QLatin1String(prefix);
                return RefSpectral;
            }
        }
    }
    for (const QString& column : columns)
        if (column.startsWith(QLatin1String("XYZ_"))) return RefXYZ;
    for (const QString& column : columns)
        if (column.startsWith(QLatin1String("LAB_"))) return RefLab;
    return RefNone;
}

bool Target::retrieveSpectrumSettings(QuellmarkeFile_Parser& parser, int& start, int& end, int& increment)
{
    const auto present = [&](long long w) {
        return parser.columnIndex(spectralPrefix_ + QString::number(w)) != -1;
    };
    // Every wavelength of the range must be a column of the data: one that is missing would be
    // read as a remission of 0.
    const auto complete = [&](long long s, long long e, long long inc) {
        for (long long w = s; w <= e; w += inc)
            if (!present(w)) return false;
        return true;
    };

    const long long blockStart = parser.spectrumStart(), blockEnd = parser.spectrumEnd(), blockInc = parser.spectrumInc();
    if (blockStart >= 1 && blockEnd > blockStart && blockInc >= 1 && complete(blockStart, blockEnd, blockInc)) {
        start = int(blockStart);
        end = int(blockEnd);
        increment = int(blockInc);
        return true;
    }

    // Without a usable block the columns tell: every 10 nm from 300 below 900 nm is probed.
    int first = 1000, last = 0, n = 0;
    for (int w = 300; w < 900; w += 10) {
        if (!present(w)) continue;
        first = std::min(first, w);
        last = std::max(last, w);
        ++n;
    }
    if (first > 999 || n < 2 || first >= last) return false;
    const int inc = (last - first) / (n - 1);
    if (inc < 1 || !complete(first, last, inc) || (last - first) % inc != 0) return false;
    start = first;
    end = last;
    increment = inc;
    parser.setSpectrumStart(start);
    parser.setSpectrumEnd(end);
    parser.setSpectrumInc(increment);
    return true;
}

void Target::ACRCorrectLightness()
{
    const csContext context;
    for (const auto& patch : patches_) {
        if (patch->type() == PatchIF::PatchIgnored) continue;
        float L = float(patch->lab(0)), a = float(patch->lab(1)), b = float(patch->lab(2));
        const float X = float(patch->xyz(0)), Y = float(patch->xyz(1)), Z = float(patch->xyz(2));
        const bool hadLab = L != 0.0f || a != 0.0f || b != 0.0f;
        if (!hadLab && (X != 0.0f || Y != 0.0f || Z != 0.0f)) context.xyz2lab(X, Y, Z, &L, &a, &b);
        if (L == 0.0f && a == 0.0f && b == 0.0f) continue;
        const float corrected = ACRLightness(L);
        float X2 = 0.0f, Y2 = 0.0f, Z2 = 0.0f;
        context.lab2xyz(corrected, a, b, &X2, &Y2, &Z2);
        if (hadLab)
            patch->setLab(corrected, a, b);
        else
            patch->setXYZ(X2, Y2, Z2);
    }
}

void Target::setLightnessLifted(bool lifted)
{
    Lift& lift = *lift_;
    if (lifted == lift.lifted) return;
    if (lifted) {
        lift.unlifted.clear();
        lift.unlifted.reserve(patches_.size());
        for (const auto& patch : patches_) lift.unlifted.push_back(patch->reference());
        ACRCorrectLightness();
    } else {
        for (size_t i = 0; i < patches_.size() && i < lift.unlifted.size(); ++i) patches_[i]->setReference(lift.unlifted[i]);
        lift.unlifted.clear();
    }
    lift.lifted = lifted;
}

bool Target::hasSpectralReference() const
{
    const Lift& lift = *lift_;
    for (size_t i = 0; i < patches_.size(); ++i) {
        if (patches_[i]->type() == PatchIF::PatchIgnored) continue;
        const CIEColor* kept = lift.lifted && i < lift.unlifted.size() ? lift.unlifted[i].color.get() : nullptr;
        if (kept ? kept->spectrum != nullptr : patches_[i]->hasSpectrum()) return true;
    }
    return false;
}

int Target::rows() const { return rows_; }
void Target::rows(int rows) { rows_ = rows; }
int Target::columns() const { return columns_; }
void Target::columns(int columns) { columns_ = columns; }
int Target::referenceLines() const { return referenceLines_; }
int Target::definitionLines() const { return definitionLines_; }

PatchIF* Target::patch(unsigned index) const
{
    return index < patches_.size() ? patches_[index].get() : nullptr;
}

PatchIF* Target::patch(unsigned column, unsigned row)
{
    // In 64 bits: a large row times the columns must not wrap onto a valid index.
    const unsigned long long index = column + static_cast<unsigned long long>(row) * unsigned(std::max(0, columns_));
    return index < patches_.size() ? patches_[size_t(index)].get() : nullptr;
}

QString Target::parseError() { return parseError_; }

void Target::setNumInputChannels(unsigned count)
{
    if (count > numInputChannels_) {
        std::vector<double> grown(count, 0.0);
        for (unsigned i = 0; i < numInputChannels_ && i < neutralizeFactors_.size(); ++i) grown[i] = neutralizeFactors_[i];
        neutralizeFactors_.swap(grown);
    }
    numInputChannels_ = count;
}

void Target::setNeutralizeFactor(unsigned channel, double factor)
{
    if (channel < numInputChannels_ && channel < neutralizeFactors_.size()) neutralizeFactors_[channel] = factor;
}

void Target::resetNeutralizeFactors()
{
    for (unsigned i = 0; i < numInputChannels_ && i < neutralizeFactors_.size(); ++i) neutralizeFactors_[i] = 0.0;
}

unsigned Target::numInputChannels() const { return numInputChannels_; }

bool Target::hasNeutralizeFactors(unsigned count) const
{
    if (neutralizeFactors_.empty() || count > numInputChannels_ || count > neutralizeFactors_.size()) return false;
    for (unsigned i = 0; i < count; ++i)
        if (!(neutralizeFactors_[i] > 0.0)) return false;
    return true;
}

double Target::neutralizeFactor(unsigned channel) const
{
    return channel < numInputChannels_ && channel < neutralizeFactors_.size() ? neutralizeFactors_[channel] : 0.0;
}

void Target::setScaleRGBFactor(double factor) { scaleRGBFactor_ = factor; }
void Target::resetScaleRGBFactor() { scaleRGBFactor_ = 1.0; }
double Target::scaleRGBFactor() const { return scaleRGBFactor_; }
