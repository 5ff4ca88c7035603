// The process-wide store of the user's options: QA thresholds, colour-picker options, the
// interface language, the introduction flag and the orderings of the job list.
//
// One lazily made object over one QSettings of the application identity in force when it is
// made. Every single access is serialised by sMutexInstance: the store is read on the GUI thread
// and on the thread that paints the chart item.
#pragma once

#include <QMutex>
#include <QString>
#include <QVariant>

class QSettings;

class vx_Settings
{
public:
    virtual ~vx_Settings();

    static vx_Settings* instance();
    static bool hasInstance();
    static void destroyInstance();

    static const double cDefaultColorDeltaEThresholdLower;
    static const double cDefaultColorDeltaEThresholdUpper;
    static const double cDefaultNeutralDeltaEThreshold;
    static const double cDefaultNeutralLightThreshold;
    static const double cDefaultNeutralChromaThreshold;
    static const double cDefaultOverallDeltaEThreshold;
    static const int cDefaultPickerRadius;
    static const int cDefaultPickerValues;

    QString autoJobsList();
    void setAutoJobsList(const QString& v);
    bool containsAutoJobsList();

    QString disabledJobsList();
    void setDisabledJobsList(const QString& v);
    bool containsDisabledJobsList();

    QString fixedJobsList();
    void setFixedJobsList(const QString& v);
    bool containsFixedJobsList();

    bool sortingJobsAuto();
    void setSortingJobsAuto(bool v);
    bool containsSortingJobsAuto();

    bool showIntro();
    void setShowIntro(bool v);
    bool containsShowIntro();

    // Whether the sample job of a first start is still to be installed: its first start could not
    // write it (a full disk), and each start tries again until one can.
    bool sampleJobPending();
    void setSampleJobPending(bool v);

    double colorDeltaEThresholdLower();
    void setColorDeltaEThresholdLower(double v);
    double colorDeltaEThresholdUpper();
    void setColorDeltaEThresholdUpper(double v);
    double neutralDeltaEThreshold();
    void setNeutralDeltaEThreshold(double v);
    double neutralLightThreshold();
    void setNeutralLightThreshold(double v);
    double neutralChromaThreshold();
    void setNeutralChromaThreshold(double v);
    double overallDeltaEThreshold();
    void setOverallDeltaEThreshold(double v);

    QString language();
    void setLanguage(const QString& v);

    QString lastJobID();
    void setLastJobID(const QString& v);

    int pickerRadius();
    void setPickerRadius(int v);
    int pickerValues();
    void setPickerValues(int v);

    // Pass-throughs to the QSettings, one call each under the lock.
    bool contains(const QString& key);
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant());
    void setValue(const QString& key, const QVariant& value);
    void beginGroup(const QString& prefix);
    void endGroup();
    QString group();
    int beginReadArray(const QString& prefix);
    void beginWriteArray(const QString& prefix, int size = -1);
    void endArray();
    void setArrayIndex(int i);
    void remove(const QString& key);

    static QMutex sMutexInstance;

private:
    vx_Settings();
    vx_Settings(const vx_Settings&) = delete;
    vx_Settings& operator=(const vx_Settings&) = delete;

    QString getText(const char* key);
    bool getBool(const char* key, bool def);
    double getDouble(const char* key, double def);
    int getInt(const char* key, int def);
    void set(const char* key, const QVariant& v);
    bool has(const char* key);

    QSettings* m_settings;
    static vx_Settings* sInstance;
};
