// One expert parameter of a job: its stored value, a temporary value set while a job is being
// profiled, its lock, and where the expert page shows it.
#pragma once

#include <QString>

class vx_settingItem
{
public:
    vx_settingItem(const QString& value, bool locked, bool lockFixed, const QString& key,
                   const QString& name, const QString& tab, int rank);

    // The temporary value while it is not empty, else the stored value: what every reader but
    // the file writer sees.
    QString effectiveValue() const;

    // The item's line of the ExpertSettings element: the stored value, or (effective) the value a
    // run takes.
    QString makeExportPart(bool effective = false) const;
    // The item's elements of the expert pages' XML, one per tab it is shown on.
    QString makeUIPart(bool skipLocked, bool skipCamera, bool skipC1, bool skipIcc) const;

    // The tabs of the expert page: camera (DNG) profiles, Capture One profiles, ICC profiles, and
    // the two that stand for several of them.
    static const QString cTabCamera;
    static const QString cTabC1;
    static const QString cTabIcc;
    static const QString cTabAll;
    static const QString cTabC1Icc;

    QString value;
    QString temporaryValue;
    bool locked;
    bool lockFixed;
    // Left out of every page XML (set only for a connection-space item while the ICC profile
    // type is "Scanner").
    bool hidden;
    QString key;
    QString name;
    QString tab;
    int rank;

private:
    QString makeTabPart(const QString& tabName, bool skipLocked, bool skipCamera, bool skipC1,
                        bool skipIcc) const;
};

// Orders items by their position within a tab.
bool compareRanks(const vx_settingItem* a, const vx_settingItem* b);
