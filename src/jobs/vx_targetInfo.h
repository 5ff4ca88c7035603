// One colour chart (target) as the job model knows it: name and maker, picture, layout,
// definition text and patch order, reference data file and contents, and, while the application
// runs, the chart images dropped for it. The same class holds the target templates of the
// "Targets" folder and the targets of a job, which start as copies of a template and are written
// into the job file with the reference data and a reduced picture embedded.
#pragma once

#include <QString>
#include <QStringList>

class QDomElement;

class vx_targetInfo
{
public:
    vx_targetInfo();

    // Reads a targetdescription element of a job file. Job files travel between machines, so a
    // picture or reference path in one is followed only when it is relative and stays inside the
    // templates folder, links resolved; the embedded reference data and picture serve otherwise.
    void readFromXML(const QDomElement& element);
    // Reads a template file. The same rule holds for its picture and reference paths, since what
    // they name is embedded in every job file made with the template: a template whose path
    // leaves the templates folder is refused as a whole, with a debug line saying which path.
    // False, with nothing changed, when the file cannot be read, does not parse or is refused.
    bool readFromXML(const QString& path);

    // The targetdescription element of the job file; with full, the reference data and the
    // picture are embedded, from their files when these can be read, else as held.
    QString makeExportXMLString(bool full) const;
    // The target's element of the pages' lists; without the enclosing element for the job's own
    // text. tint colours the target (clones yellow, others blue). fileUrls writes the reference
    // folder and the picture as encoded file URLs, so that a path holding "#", "?" or "%" still
    // names its file.
    QString makeUIXMLString(bool withElement, bool current, int index, bool tint, bool fileUrls = false) const;
    // The picture and the tint of those texts (without file URLs).
    QString uiIcon() const;
    QString uiTint(bool tint) const;
    // The "shots" text of the pages; currentShot counts from 0, the shown indexes from 1.
    QString makeUIXMLString4Shots(int currentShot) const;

    // Makes another file (a file URL or a path) the reference file and reads its contents.
    void changeReferenceFile(const QString& fileUrlOrPath);
    // Takes over another target's reference: its file, or, where that is not followed (a job
    // file's reference outside the templates folder), its name, folder and the data embedded with it.
    void takeReferenceOf(const vx_targetInfo& other);
    // The contents of the reference file up to a first zero byte; empty when it cannot be read.
    QString readRefData() const;
    // Whether the reference data hold spectra (20 fields or more). failed: no NUMBER_OF_FIELDS
    // line with a number was found.
    bool referenceIsSpectral(bool& failed) const;
    // "file:///" + the reference file's path, or of its folder.
    QString getReferenceFileUrl(bool folder) const;

    // Copies everything but the shots, the selection mark and the clone mark.
    void copyFrom(const vx_targetInfo& other);
    // The picture path, relative to the templates folder or (full) absolute.
    QString targetImageFilePath(bool full) const;
    void clearShots();
    void addShot(const QString& path);

    QString mName;
    QString mTargetFullResFilePath;
    QString mTargetVendor;
    QString mModel;
    QString mReferenceFilePath;
    // Relative to the templates folder when the reference file lies below it, else absolute.
    QString mReferencePath;
    QString mReferenceName;
    int mPatches;
    int mPages;
    int mRows;
    int mColumns;
    bool mIsNegative;
    bool mIsTransmissive;
    // How many instances of this chart the job uses.
    int mTargetMultiplicity;
    // Chart images dropped for this target, in drop order; never written.
    QStringList mShots;
    // Templates: the current job has a target of this name.
    bool mSelected;
    // An extra instance made for a multiplicity or for the second camera illuminant.
    bool mIsClone;
    QString mTargetDefinition;
    QString mFieldOrder;
    // The reference file's contents as embedded in a job file.
    QString mReferenceData;
    // The picture as base64 PNG from a job file.
    QString mTargetImageData;

private:
    // False when a path of a template leaves the templates folder (the reading then stopped
    // part-way); a job file's such paths are left out and the rest is read.
    bool readDescription(const QDomElement& element, bool fromJobFile);
    QString embeddedPicture() const;
};

// "file:///" + the templates folder + "/": the prefix of the target pictures on the pages. The
// folder begins with "/", so four slashes follow "file:", which the pages take as they are.
QString applicationDirPath4QML();
