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

    // What the store found at the name of its file when it was opened and could not use. Left
    // there, it would be replaced without a word by the first setting written (a file that holds
    // no settings), or every setting of every run would be lost (a folder, a file that cannot be
    // read); a pipe would hold the start for ever. So it is moved aside, kept, and the store starts
    // empty at the name: the defaults are in force, and what the user sets now is kept.
    struct NotRead
    {
        enum Why
        {
            None,
            Folder,     // a folder bears the name
            NotAFile,   // a pipe, a device or a socket bears it
            Unreadable, // a file the program may not read (error: the system's number)
            NoSettings, // a file that holds no settings store (random bytes, zeros)
        };
        Why why = None;
        QString file;   // the settings file's path
        int error = 0;  // Unreadable: why it cannot be opened
        QString keptAs; // where what was there is kept; empty where it could not be moved
        int moveError = 0; // why it could not be moved aside
    };
    // What this store's opening found; why is None where it used what was there (or nothing).
    NotRead notRead();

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
    NotRead m_notRead;
    static vx_Settings* sInstance;
};
