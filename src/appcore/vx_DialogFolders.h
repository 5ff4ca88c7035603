// The folder a file dialog starts in, by the kind of file it asks for: the folder the user last
// chose such a file in (kept in the settings store), else the user's Pictures folder for shots
// and Documents for reports and reference files, else the home folder. Never the private
// temporary folder, the working directory of the program: a file saved there is lost when the
// folder is cleaned, and it is no place to look for the user's files.
#pragma once

#include <QString>

namespace vx_DialogFolders {

enum Kind
{
    eShots,      // chart shots, Capture One TIFFs, white images
    eReports,    // PDF reports
    eReferences  // reference data of charts
};

// The kind a QML page names: "shots", "reports" or "references"; false for any other text.
bool kindFromName(const QString& name, Kind* kind);

// The existing folder a dialog for that kind of file starts in; empty only when not even the
// home folder exists.
QString startFolder(Kind kind);

// The user chose file (or, when it is a folder, that folder) in a dialog for that kind: its
// folder becomes the kind's start folder. A folder inside the private temporary folder, or one
// that does not exist, is not kept.
void remember(Kind kind, const QString& file);

} // namespace vx_DialogFolders
