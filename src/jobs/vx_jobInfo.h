// A job's nine descriptive texts: who made the job and for whom.
#pragma once

#include <QString>

class QDomElement;

class vx_jobInfo
{
public:
    // Reads the nine elements below element (a JobInfo element); a field whose element is
    // missing or empty keeps its text.
    void readFromXML(const QDomElement& element);
    // The "info" text of the additional-information page.
    QString makeUIXMLString() const;
    // The JobInfo element of a job or set file; the empty text while all nine are empty.
    QString makeExportXMLString() const;
    // Sets the field with that UI name (exact); other names change nothing.
    void valueChanged(const QString& name, const QString& value);

    QString mCreator;
    QString mJobTitle;
    QString mCompany;
    QString mAddress;
    QString mPostalCode;
    QString mCity;
    QString mEmail;
    QString mWebsite;
    QString mCopyright;
};
