// One expert parameter of a job.

#include "vx_settingItem.h"

#include "xmlhelper.h"

// The first three tab names are also the element names in the pages' XML. The last two only say
// that an item belongs to several tabs, and makeUIPart resolves them into the first three.
const QString vx_settingItem::cTabCamera = QStringLiteral("itemCamera");
const QString vx_settingItem::cTabC1 = QStringLiteral("itemC1");
const QString vx_settingItem::cTabIcc = QStringLiteral("itemIcc");
const QString vx_settingItem::cTabAll = QStringLiteral("itemAll");
const QString vx_settingItem::cTabC1Icc = QStringLiteral("itemC1Icc");

namespace {
QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

// An item starts visible; hidden is not a parameter and has to be set afterwards.
vx_settingItem::vx_settingItem(const QString& value_, bool locked_, bool lockFixed_,
                               const QString& key_, const QString& name_, const QString& tab_,
                               int rank_)
    : value(value_), locked(locked_), lockFixed(lockFixed_), hidden(false), key(key_), name(name_),
      tab(tab_), rank(rank_)
{
}

QString vx_settingItem::effectiveValue() const
{
    // An empty temporary value means there is none: stored "2" with temporary "5" gives "5", and
    // clearing the temporary gives "2" again. A stored value therefore cannot be overridden by an
    // empty text.
    return temporaryValue.isEmpty() ? value : temporaryValue;
}

QString vx_settingItem::makeExportPart(bool effective) const
{
    // The key serves as element name and is not escaped, so it must be a valid XML name. The
    // locked attribute appears only on locked items.
    return QStringLiteral("\t\t<") + key + (locked ? QStringLiteral(" locked='true'") : QString())
        + QStringLiteral(">") + vx_xmlText(effective ? effectiveValue() : value) + QStringLiteral("</") + key
        + QStringLiteral(">\n");
}

// The skip flags act on each tab separately: with skipC1, an item for all tabs still yields its
// camera and ICC parts.
QString vx_settingItem::makeUIPart(bool skipLocked, bool skipCamera, bool skipC1, bool skipIcc) const
{
    // The pages know only the three tabs of the profile kinds; an item for several of them
    // appears on each.
    if (tab == cTabAll)
        return makeTabPart(cTabCamera, skipLocked, skipCamera, skipC1, skipIcc)
            + makeTabPart(cTabC1, skipLocked, skipCamera, skipC1, skipIcc)
            + makeTabPart(cTabIcc, skipLocked, skipCamera, skipC1, skipIcc);
    if (tab == cTabC1Icc)
        return makeTabPart(cTabC1, skipLocked, skipCamera, skipC1, skipIcc)
            + makeTabPart(cTabIcc, skipLocked, skipCamera, skipC1, skipIcc);
    return makeTabPart(tab, skipLocked, skipCamera, skipC1, skipIcc);
}

QString vx_settingItem::makeTabPart(const QString& tabName, bool skipLocked, bool skipCamera,
                                    bool skipC1, bool skipIcc) const
{
    // A hidden item yields nothing on any tab, whatever the flags. A locked one is left out only
    // with skipLocked and is otherwise shown with its lock state.
    if ((tabName == cTabCamera && skipCamera) || (tabName == cTabC1 && skipC1)
        || (tabName == cTabIcc && skipIcc) || (skipLocked && locked) || hidden)
        return QString();
    // The page gets the effective value, so a temporary value shows in place of the stored one.
    return QStringLiteral("<") + tabName + QStringLiteral("><name>") + vx_xmlText(name)
        + QStringLiteral("</name><value>") + vx_xmlText(effectiveValue())
        + QStringLiteral("</value><locked>") + boolText(locked)
        + QStringLiteral("</locked><lockFixed>") + boolText(lockFixed)
        + QStringLiteral("</lockFixed></") + tabName + QStringLiteral(">");
}

// Strictly less, as the standard sort functions require; items of equal rank count as equivalent.
// Neither pointer may be null.
bool compareRanks(const vx_settingItem* a, const vx_settingItem* b) { return a->rank < b->rank; }
