// The QA report: a copy of the overlay's report record, the translated labels of the report, the
// HTML document made from a fixed template whose "$" symbols are filled from the two, and the A4
// portrait PDF printed from that document.
//
// A report lives for one save: the chart item makes one, gives it the overlay's current record
// and saves it to the path the user chose. It runs on the GUI thread (the page is rendered by a
// web view). save waits for the page in a local event loop, during which other GUI events (new
// QA measurements included) are handled; the report works on its own copy of the record.
#pragma once

#include "vx_ReportRecord.h"

#include <QChar>
#include <QMap>
#include <QObject>
#include <QString>

class vx_Report : public QObject
{
    Q_OBJECT

public:
    vx_Report();
    ~vx_Report() override;

    // Writes the label texts into the symbol table (translated; the heading carries the date of
    // today in the default locale's long format).
    void initReportSymbols();
    void setRecord(const vx_ReportRecord& record);
    // What is said beside a figure that holds at another exposure than the shot's own: "at +0.32 EV"
    // (the interface language's number); empty where it rounds to 0.00 EV.
    static QString exposureNote(double ev);
    // Beside the figures of a shot with clipped patches, whichever they are: how many; empty for
    // none.
    static QString clippedNote(int clipped);
    // The same as a clause of a sentence: "3 of the chart's patches are clipped".
    static QString clippedPatchesText(int clipped);
    // What is said in place of the figures of a shot clipped past measuring.
    static QString overexposedNote();
    // Beside the figures of a shot whose raw file records a neutral far from the chart's greys
    // (vx_ReportRecord::whiteBalanceOfAnotherLight): that they hold with the file's white balance,
    // and the figure balanced on the chart's grey (two decimals where the report prints its figures
    // so, else one); empty where the file's neutral lies near the greys.
    static QString whiteBalanceNote(const vx_ReportRecord& record, int decimals);

    // The text with every symbol ("$" and a name of isSymbolChar characters) replaced by its
    // value, HTML-escaped except the markup of PATCH_TOLERANCEBAR_COLOR_FULL. A "$" without a name
    // stays; a symbol without value vanishes. row is the patch row's number (from 1; 0 outside
    // the patch table) and patch the row's patch (null outside the patch table).
    QString replaceVariableFields(const QString& text, int row, const vx_ReportPatch* patch) const;
    // ASCII letters, digits and "_".
    bool isSymbolChar(const QChar& c) const;
    // The raw (unescaped) value of one symbol, name without "$"; empty for a symbol without value.
    QString lookupSymbol(const QString& name, int row, const vx_ReportPatch* patch) const;

    // The whole HTML 4.01 document of the report in its current state.
    QString document() const;
    // Prints the report to an A4 portrait PDF at path. The document is written to a fresh file of
    // the private working folder (never beside the PDF), loaded, and removed again whatever
    // happens; the PDF is printed into the private working folder, checked, and then saved at path
    // as every file of the user, so a file already at path is replaced only by a complete PDF
    // (keeping its mode; a read-only one is refused). Returns false with a translated reason in
    // *error (when given) on any failure, and writes nothing for an empty path. A PDF in place
    // whose folder the disk failed to record is saved: true, with *notRecorded (when given) true;
    // false there otherwise.
    bool save(const QString& path, QString* error = nullptr, bool* notRecorded = nullptr) const;

    // The printing step of save: loads the local HTML file into a web view that runs no script or
    // plugin and loads nothing else, and prints it to pdfPath as save does. False with a
    // translated reason when the page does not load (or not within timeoutMs), or the PDF cannot
    // be written; a file at pdfPath is then unchanged. *notRecorded as for save.
    static bool printHtmlFile(const QString& htmlPath, const QString& pdfPath, QString* error = nullptr,
                              int timeoutMs = 60000, bool* notRecorded = nullptr);

private:
    QMap<QString, QString> symbols;
    vx_ReportRecord record;
};
