// The expert parameters of one job: ten named items with stored and temporary values, locks and
// tabs; their typed values; the ExpertSettings element of job and set files and the XML of the
// expert pages.
#pragma once

#include "vx_jobExpertSettingsIF.h"
#include "vx_settingItem.h"

#include <QMap>
#include <QString>

class QDomElement;

class vx_jobExpertSettings : public vx_jobExpertSettingsIF
{
public:
    vx_jobExpertSettings();
    ~vx_jobExpertSettings() override;
    // Copies hold their own items: changing one object never changes another.
    vx_jobExpertSettings(const vx_jobExpertSettings& other);
    vx_jobExpertSettings& operator=(const vx_jobExpertSettings& other);

    // Replaces every item by the ten defaults.
    void resetDefaults();
    // The effective value of the item with that key; empty when there is none.
    QString getItemValue(const QString& key) const;
    // Sets the stored or the temporary value of the item with that UI name (locks do not stop
    // it: they only steer what the pages offer).
    void valueChanged(const QString& name, const QString& value, bool temporary);
    // Sets the lock of the item with that UI name unless its lock is fixed.
    void lockChanged(const QString& name, bool locked);
    void clearTemporaries();

    // The expert page shows no tab for all profile kinds at once.
    bool removeAllTab() const { return true; }
    bool isAllLocked(bool skipCamera, bool skipC1, bool skipIcc, bool withSpectralItems) const;
    // Whether every item a tab shows is locked.
    bool allAllLocked() const;
    bool c1iccAllLocked() const;
    bool cameraAllLocked() const;
    bool c1AllLocked() const;
    bool iccAllLocked() const;

    // The ExpertSettings element of a job or set file: values and locks of the items whose
    // element holds a text; temporary values stay.
    void readFromXML(const QDomElement& element);
    // The element of a file (stored values), or (effective) with the values a run takes.
    QString makeExportXMLString(bool effective = false) const;
    // The pages' XML: tabFilter "DCP", "C1" or "ICC" shows that tab only, empty shows all three.
    QString makeUIXMLString(bool skipLocked, bool withSpectralItems, const QString& tabFilter) const;

    QString profileTypeCamera() const override;
    QString profileTypeC1() const override;
    QString profileTypeICC() const override;
    QString profileOptimization() const override;
    QString qualityControl() const override;
    QString shading() const override;
    QString batchMode() const override;
    QString illuminantCamera() const override;
    QString illuminantICC() const override;
    QString exposureOffset() const override;
    QString whitePoint() const override;
    QString connectionSpace() const override;
    QString grayWeight() const override;
    QString observer() const override;
    bool useCustomInfo() const override;
    int profileTypeCameraVal() const override;
    int profileTypeC1Val() const override;
    bool profileTypeC1IsPhoto() const override;
    bool profileTypeC1IsFilmStd() const override;
    int profileTypeICCVal() const override;
    int profileOptimizationVal() const override;
    int illuminantCameraVal() const override;
    int illuminantICCVal() const override;
    double exposureOffsetVal() const override;
    bool connectionSpaceXYZ() const override;
    int grayWeightVal() const override;
    int observerVal() const override;
    bool shadingIsOn() const override;
    bool autoExposureIsOn() const override;

private:
    void deleteItems();
    vx_settingItem* itemNamed(const QString& name) const;
    bool tabLocked(const QString& tab) const;
    void setConnectionSpaceHidden(bool hidden);

    bool customInfo;
    // Ordered by key (UTF-16 code units); owned.
    QMap<QString, vx_settingItem*> items;
};
