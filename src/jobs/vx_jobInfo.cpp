// A job's nine descriptive texts.

#include "vx_jobInfo.h"

#include "xmlhelper.h"

#include <QDomElement>

namespace {

// One row per descriptive text, tying the member to its element in job and set files and to its
// name and position on the page. Every method below loops over the table, so a new text needs a
// member and a row, and no change to the loops. The element and UI names go into the XML unescaped
// and must stay free of markup characters.
struct Field
{
    QString vx_jobInfo::*member;
    const char* element;
    const char* uiName;
    // Runs against the table order, from 8 in the first row to 0 in the last.
    int uiIndex;
};

// In the order of the files and of the page. The page shows each name in the interface language
// (the untranslated name stays the key between the page and the job).
const Field kFields[] = {
    {&vx_jobInfo::mCreator, "InfoCreator", QT_TRANSLATE_NOOP("vx_jobInfo", "CREATOR"), 8},
    {&vx_jobInfo::mJobTitle, "InfoJobTitle", QT_TRANSLATE_NOOP("vx_jobInfo", "CREATOR'S JOB TITLE"), 7},
    {&vx_jobInfo::mCompany, "InfoCompany", QT_TRANSLATE_NOOP("vx_jobInfo", "COMPANY"), 6},
    {&vx_jobInfo::mAddress, "InfoAddress", QT_TRANSLATE_NOOP("vx_jobInfo", "ADDRESS"), 5},
    {&vx_jobInfo::mPostalCode, "InfoPostalCode", QT_TRANSLATE_NOOP("vx_jobInfo", "POSTAL CODE"), 4},
    {&vx_jobInfo::mCity, "InfoCity", QT_TRANSLATE_NOOP("vx_jobInfo", "CITY"), 3},
    {&vx_jobInfo::mEmail, "InfoEmail", QT_TRANSLATE_NOOP("vx_jobInfo", "MAIL ADDRESS"), 2},
    {&vx_jobInfo::mWebsite, "InfoWebsite", QT_TRANSLATE_NOOP("vx_jobInfo", "WEBSITE"), 1},
    {&vx_jobInfo::mCopyright, "InfoCopyright", QT_TRANSLATE_NOOP("vx_jobInfo", "COPYRIGHT"), 0},
};

} // namespace

void vx_jobInfo::readFromXML(const QDomElement& element)
{
    for (const Field& f : kFields) {
        const QString text = checkAndReadTagToText(element, QLatin1String(f.element), nullptr);
        // Reading therefore merges: a stored company survives a file whose InfoCompany is empty.
        if (!text.isEmpty())
            this->*f.member = text;
    }
}

QString vx_jobInfo::makeUIXMLString() const
{
    QString xml = QStringLiteral("<info>\n");
    // The user's text is joined on after the arg calls, so a "%1" typed into a field is not taken
    // for a placeholder.
    for (const Field& f : kFields)
        xml += QStringLiteral("<item><index>%1</index><name>%2</name><value>")
                   .arg(f.uiIndex)
                   .arg(QLatin1String(f.uiName))
            + vx_xmlText(this->*f.member) + QStringLiteral("</value></item>\n");
    xml += QStringLiteral("</info>\n");
    return xml;
}

QString vx_jobInfo::makeExportXMLString() const
{
    bool any = false;
    // One filled field is enough for all nine elements to be written, the blank ones with empty
    // content.
    for (const Field& f : kFields)
        any = any || !(this->*f.member).isEmpty();
    if (!any)
        return QString();
    QString xml = QStringLiteral("\t<JobInfo>\n");
    for (const Field& f : kFields) {
        const QString element = QLatin1String(f.element);
        xml += QStringLiteral("\t\t<") + element + QLatin1Char('>') + vx_xmlText(this->*f.member)
            + QStringLiteral("</") + element + QStringLiteral(">\n");
    }
    xml += QStringLiteral("\t</JobInfo>\n");
    return xml;
}

void vx_jobInfo::valueChanged(const QString& name, const QString& value)
{
    for (const Field& f : kFields) {
        // Compares with the untranslated name. An empty value is stored too, so this can clear a
        // field, which readFromXML cannot.
        if (name == QLatin1String(f.uiName)) {
            this->*f.member = value;
            return;
        }
    }
}
