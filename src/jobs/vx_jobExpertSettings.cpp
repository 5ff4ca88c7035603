// The expert parameters of one job.

#include "vx_jobExpertSettings.h"
#include "patchdata/ProfileTypes.h"

#include "csContext.h"
#include "qmrk_ColorimetryIF.h"
#include "xmlhelper.h"

#include <QDomElement>
#include <QVector>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

const QString kProfileTypeCamera = QStringLiteral("ExpertProfileTypeCamera");
const QString kProfileTypeC1 = QStringLiteral("ExpertProfileTypeC1");
const QString kProfileTypeICC = QStringLiteral("ExpertProfileTypeICC");
const QString kProfileOptimization = QStringLiteral("ExpertProfileOptimization");
const QString kQualityControl = QStringLiteral("ExpertQualityControl");
const QString kBatchMode = QStringLiteral("ExpertBatchMode");
const QString kIlluminantCamera = QStringLiteral("ExpertIlluminantCamera");
const QString kIlluminantICC = QStringLiteral("ExpertIlluminantICC");
const QString kExposureOffset = QStringLiteral("ExpertExposureOffset");
const QString kWhitePoint = QStringLiteral("ExpertWhitePoint");
const QString kConnectionSpace = QStringLiteral("ExpertConnectionSpace");
const QString kGrayWeight = QStringLiteral("ExpertGrayWeight");
const QString kObserver = QStringLiteral("ExpertObserver");

const QString kScanner = QStringLiteral("Scanner");

// The value of the first choice whose text equals text exactly, else other.
template <typename T>
T choose(const QString& text, std::initializer_list<std::pair<QString, T>> choices, T other)
{
    for (const auto& c : choices)
        if (c.first == text)
            return c.second;
    return other;
}

// The spectral items are shown only for jobs with spectral reference data.
bool isSpectralItem(const QString& key) { return key == kIlluminantICC || key == kObserver; }

} // namespace

vx_jobExpertSettings::vx_jobExpertSettings() : customInfo(false) { resetDefaults(); }

vx_jobExpertSettings::~vx_jobExpertSettings() { deleteItems(); }

vx_jobExpertSettings::vx_jobExpertSettings(const vx_jobExpertSettings& other)
    : vx_jobExpertSettingsIF(), customInfo(false)
{
    *this = other;
}

vx_jobExpertSettings& vx_jobExpertSettings::operator=(const vx_jobExpertSettings& other)
{
    if (this == &other)
        return *this;
    deleteItems();
    customInfo = other.customInfo;
    for (auto it = other.items.cbegin(); it != other.items.cend(); ++it)
        items.insert(it.key(), new vx_settingItem(*it.value()));
    return *this;
}

void vx_jobExpertSettings::deleteItems()
{
    qDeleteAll(items);
    items.clear();
}

void vx_jobExpertSettings::resetDefaults()
{
    deleteItems();
    const QString artRepro = QStringLiteral("Art Repro / Archival");
    const QString none = QStringLiteral("None");
    const vx_settingItem defaults[] = {
        {artRepro, false, false, kProfileTypeCamera, QStringLiteral("profileTypeCamera"),
         vx_settingItem::cTabCamera, 0},
        {QStringLiteral("Photography Linear Response"), false, false, kProfileTypeC1,
         QStringLiteral("profileTypeC1"), vx_settingItem::cTabC1, 0},
        {artRepro, false, false, kProfileTypeICC, QStringLiteral("profileTypeICC"),
         vx_settingItem::cTabIcc, 0},
        {QStringLiteral("\u0394E 2000"), false, false, kProfileOptimization,
         QStringLiteral("profileOptimization"), vx_settingItem::cTabAll, 1},
        {QStringLiteral("CIE_D50"), false, false, kIlluminantICC, QStringLiteral("ICCIlluminant"),
         vx_settingItem::cTabAll, 2},
        {QStringLiteral("2-Degree"), false, false, kObserver, QStringLiteral("observer"),
         vx_settingItem::cTabAll, 3},
        // The camera illuminant decides how many instances of each chart a job needs; the panel
        // shown while a job is being profiled never offers it.
        {QStringLiteral("As Shot"), true, true, kIlluminantCamera, QStringLiteral("cameraIlluminant"),
         vx_settingItem::cTabCamera, 4},
        {none, false, false, kExposureOffset, QStringLiteral("exposureOffset"),
         vx_settingItem::cTabCamera, 5},
        {none, false, false, kWhitePoint, QStringLiteral("whitePoint"), vx_settingItem::cTabIcc, 4},
        // The QA checks of the chart view: "Default", "FADGI" (no checks of its own) or
        // "Metamorfoze". Job files from before it was offered read as "Default".
        {QStringLiteral("Default"), false, false, kQualityControl, QStringLiteral("qualityControl"),
         vx_settingItem::cTabAll, 4},
    };
    for (const vx_settingItem& d : defaults)
        items.insert(d.key, new vx_settingItem(d));
}

QString vx_jobExpertSettings::getItemValue(const QString& key) const
{
    const vx_settingItem* item = items.value(key, nullptr);
    return item ? item->effectiveValue() : QString();
}

vx_settingItem* vx_jobExpertSettings::itemNamed(const QString& name) const
{
    for (vx_settingItem* item : items)
        if (item->name == name)
            return item;
    return nullptr;
}

void vx_jobExpertSettings::setConnectionSpaceHidden(bool hidden)
{
    if (vx_settingItem* item = items.value(kConnectionSpace, nullptr))
        item->hidden = hidden;
}

void vx_jobExpertSettings::valueChanged(const QString& name, const QString& value, bool temporary)
{
    vx_settingItem* item = itemNamed(name);
    if (!item)
        return;
    if (temporary)
        item->temporaryValue = value;
    else
        item->value = value;
    // A scanner profile has no choice of connection space.
    if (name == QLatin1String("profileTypeICC"))
        setConnectionSpaceHidden(value == kScanner);
}

void vx_jobExpertSettings::lockChanged(const QString& name, bool locked)
{
    vx_settingItem* item = itemNamed(name);
    if (item && !item->lockFixed)
        item->locked = locked;
}

void vx_jobExpertSettings::clearTemporaries()
{
    for (vx_settingItem* item : items)
        item->temporaryValue.clear();
}

bool vx_jobExpertSettings::isAllLocked(bool skipCamera, bool skipC1, bool skipIcc,
                                       bool withSpectralItems) const
{
    for (const vx_settingItem* item : items) {
        const QString& tab = item->tab;
        const bool passedOver = (tab == vx_settingItem::cTabCamera && skipCamera)
            || (tab == vx_settingItem::cTabC1 && skipC1) || (tab == vx_settingItem::cTabIcc && skipIcc)
            || (tab == vx_settingItem::cTabC1Icc && skipC1 && skipIcc)
            || (tab == vx_settingItem::cTabAll && skipCamera && skipC1 && skipIcc)
            || (!withSpectralItems && isSpectralItem(item->key));
        if (!passedOver && !item->locked)
            return false;
    }
    return true;
}

bool vx_jobExpertSettings::tabLocked(const QString& tab) const
{
    for (const vx_settingItem* item : items)
        if (item->tab == tab && !item->locked)
            return false;
    return true;
}

bool vx_jobExpertSettings::allAllLocked() const { return tabLocked(vx_settingItem::cTabAll); }

bool vx_jobExpertSettings::c1iccAllLocked() const
{
    return tabLocked(vx_settingItem::cTabC1Icc) && allAllLocked();
}

bool vx_jobExpertSettings::cameraAllLocked() const
{
    return tabLocked(vx_settingItem::cTabCamera) && allAllLocked();
}

bool vx_jobExpertSettings::c1AllLocked() const
{
    return tabLocked(vx_settingItem::cTabC1) && c1iccAllLocked();
}

bool vx_jobExpertSettings::iccAllLocked() const
{
    return tabLocked(vx_settingItem::cTabIcc) && c1iccAllLocked();
}

void vx_jobExpertSettings::readFromXML(const QDomElement& element)
{
    for (vx_settingItem* item : items) {
        QString locked = QStringLiteral("locked");
        const QString text = checkAndReadTagToText(element, item->key, &locked);
        if (text.isEmpty())
            continue;
        item->value = text;
        if (!item->lockFixed)
            item->locked = locked == QLatin1String("true");
    }
    // Files written where "Δ" did not survive a conversion to an 8-bit encoding hold "?" instead.
    if (vx_settingItem* item = items.value(kProfileOptimization, nullptr)) {
        const QString effective = item->effectiveValue();
        if (effective.startsWith(QLatin1Char('?')))
            item->value = QStringLiteral("\u0394") + effective.mid(1);
    }
    if (getItemValue(kProfileTypeICC) == kScanner)
        setConnectionSpaceHidden(true);
}

QString vx_jobExpertSettings::makeExportXMLString(bool effective) const
{
    QString xml = QStringLiteral("\t<ExpertSettings>\n");
    for (const vx_settingItem* item : items)
        xml += item->makeExportPart(effective);
    xml += QStringLiteral("\t</ExpertSettings>\n");
    return xml;
}

QString vx_jobExpertSettings::makeUIXMLString(bool skipLocked, bool withSpectralItems,
                                              const QString& tabFilter) const
{
    const bool showCamera = tabFilter.isEmpty() || tabFilter == QLatin1String("DCP");
    const bool showC1 = tabFilter.isEmpty() || tabFilter == QLatin1String("C1");
    const bool showIcc = tabFilter.isEmpty() || tabFilter == QLatin1String("ICC");

    QVector<const vx_settingItem*> ranked(items.cbegin(), items.cend());
    std::stable_sort(ranked.begin(), ranked.end(), compareRanks);

    QString xml = QStringLiteral("<expertSettings>\n");
    for (const vx_settingItem* item : ranked) {
        if (!withSpectralItems && isSpectralItem(item->key))
            continue;
        xml += item->makeUIPart(skipLocked, !showCamera, !showC1, !showIcc);
    }
    xml += QStringLiteral("</expertSettings>\n");
    return xml;
}

QString vx_jobExpertSettings::profileTypeCamera() const { return getItemValue(kProfileTypeCamera); }
QString vx_jobExpertSettings::profileTypeC1() const { return getItemValue(kProfileTypeC1); }
QString vx_jobExpertSettings::profileTypeICC() const { return getItemValue(kProfileTypeICC); }
QString vx_jobExpertSettings::profileOptimization() const { return getItemValue(kProfileOptimization); }
QString vx_jobExpertSettings::qualityControl() const { return getItemValue(kQualityControl); }
QString vx_jobExpertSettings::shading() const { return QString(); }
QString vx_jobExpertSettings::batchMode() const { return getItemValue(kBatchMode); }
QString vx_jobExpertSettings::illuminantCamera() const { return getItemValue(kIlluminantCamera); }
QString vx_jobExpertSettings::illuminantICC() const { return getItemValue(kIlluminantICC); }
QString vx_jobExpertSettings::exposureOffset() const { return getItemValue(kExposureOffset); }
QString vx_jobExpertSettings::whitePoint() const { return getItemValue(kWhitePoint); }
QString vx_jobExpertSettings::connectionSpace() const { return getItemValue(kConnectionSpace); }
QString vx_jobExpertSettings::grayWeight() const { return getItemValue(kGrayWeight); }
QString vx_jobExpertSettings::observer() const { return getItemValue(kObserver); }
bool vx_jobExpertSettings::useCustomInfo() const { return customInfo; }

int vx_jobExpertSettings::profileTypeCameraVal() const
{
    return choose<int>(profileTypeCamera(),
                       {{QStringLiteral("Art Repro / Archival"), kProfileTypeArtRepro},
                        {QStringLiteral("Repro+"), kProfileTypeReproPlus},
                        {QStringLiteral("Photography"), kProfileTypePhotography},
                        {QStringLiteral("Grayscale"), kProfileTypeGrayscale}},
                       kProfileTypeArtRepro);
}

int vx_jobExpertSettings::profileTypeC1Val() const
{
    return choose<int>(profileTypeC1(), {{QStringLiteral("Grayscale"), kProfileTypeGrayscale}},
                       kProfileTypeC1Photography);
}

bool vx_jobExpertSettings::profileTypeC1IsPhoto() const
{
    const int method = profileTypeC1Val();
    return method == kProfileTypeC1Photography || method == kProfileTypeC1FilmPhotography;
}

bool vx_jobExpertSettings::profileTypeC1IsFilmStd() const
{
    const int method = profileTypeC1Val();
    return method == kProfileTypeC1FilmStandard || method == kProfileTypeC1FilmPhotography
        || method == kProfileTypeC1Film;
}

int vx_jobExpertSettings::profileTypeICCVal() const
{
    return choose<int>(profileTypeICC(),
                       {{QStringLiteral("Art Repro / Archival"), kProfileTypeArtRepro},
                        {QStringLiteral("Photography"), kProfileTypePhotography},
                        {kScanner, kProfileTypeScanner},
                        {QStringLiteral("Grayscale"), kProfileTypeGrayscale}},
                       kProfileTypeArtRepro);
}

int vx_jobExpertSettings::profileOptimizationVal() const
{
    return choose<int>(profileOptimization(),
                       {{QStringLiteral("\u0394E 76"), qmrk_ColorimetryIF::dE_CIE76},
                        {QStringLiteral("\u0394E 94"), qmrk_ColorimetryIF::dE_CIE94},
                        {QStringLiteral("\u0394E 2000"), qmrk_ColorimetryIF::dE_CIE2000},
                        {QStringLiteral("\u0394E 2000L"), qmrk_ColorimetryIF::dE_CIE2000L}},
                       qmrk_ColorimetryIF::dE_CIE2000);
}

int vx_jobExpertSettings::illuminantCameraVal() const
{
    return choose<int>(illuminantCamera(),
                       {{QStringLiteral("As Shot"), 0}, {QStringLiteral("D65 + Std. Illuminant A"), 1}},
                       0);
}

int vx_jobExpertSettings::illuminantICCVal() const
{
    return choose<int>(illuminantICC(),
                       {{QStringLiteral("D50"), csContext::D50},
                        {QStringLiteral("CIE_A"), csContext::A},
                        {QStringLiteral("CIE_B"), csContext::B},
                        {QStringLiteral("CIE_C"), csContext::C},
                        {QStringLiteral("CIE_D50"), csContext::D50},
                        {QStringLiteral("CIE_D55"), csContext::D55},
                        {QStringLiteral("CIE_D65"), csContext::D65},
                        {QStringLiteral("CIE_D75"), csContext::D75},
                        {QStringLiteral("CIE_E"), csContext::E},
                        {QStringLiteral("CIE_F1"), csContext::F1},
                        {QStringLiteral("CIE_F2"), csContext::F2},
                        {QStringLiteral("CIE_F3"), csContext::F3},
                        {QStringLiteral("CIE_F4"), csContext::F4},
                        {QStringLiteral("CIE_F5"), csContext::F5},
                        {QStringLiteral("CIE_F6"), csContext::F6},
                        {QStringLiteral("CIE_F7"), csContext::F7},
                        {QStringLiteral("CIE_F8"), csContext::F8},
                        {QStringLiteral("CIE_F9"), csContext::F9},
                        {QStringLiteral("CIE_F10"), csContext::F10},
                        {QStringLiteral("CIE_F11"), csContext::F11},
                        {QStringLiteral("CIE_F12"), csContext::F12}},
                       csContext::Custom);
}

double vx_jobExpertSettings::exposureOffsetVal() const
{
    // Every offset the expert page offers, in half stops up to five.
    return choose<double>(exposureOffset(),
                          {{QStringLiteral("None"), 0.0}, {QStringLiteral("0.5"), 0.5},
                           {QStringLiteral("1"), 1.0}, {QStringLiteral("1.5"), 1.5},
                           {QStringLiteral("2"), 2.0}, {QStringLiteral("2.5"), 2.5},
                           {QStringLiteral("3"), 3.0}, {QStringLiteral("3.5"), 3.5},
                           {QStringLiteral("4"), 4.0}, {QStringLiteral("4.5"), 4.5},
                           {QStringLiteral("5"), 5.0}},
                          0.0);
}

bool vx_jobExpertSettings::connectionSpaceXYZ() const
{
    return choose<bool>(connectionSpace(), {{QStringLiteral("XYZ"), true}, {QStringLiteral("Lab"), false}},
                        true);
}

int vx_jobExpertSettings::grayWeightVal() const
{
    return choose<int>(grayWeight(),
                       {{QStringLiteral("Auto"), 0}, {QStringLiteral("More"), 1},
                        {QStringLiteral("Much More"), 2}},
                       0);
}

int vx_jobExpertSettings::observerVal() const
{
    return choose<int>(observer(),
                       {{QStringLiteral("2-Degree"), csContext::CIE1931_2},
                        {QStringLiteral("10-Degree"), csContext::CIE1964_10}},
                       csContext::CIE1931_2);
}

bool vx_jobExpertSettings::shadingIsOn() const { return shading() == QLatin1String("On"); }

bool vx_jobExpertSettings::autoExposureIsOn() const
{
    return whitePoint() == QLatin1String("Auto Exposure");
}
