// A save whose new file is in place while the disk reported an error as it recorded the file's
// folder (vx_platform::kSaveNotRecorded) is a save: the program goes on with the new file as with
// any other, and tells the user under this title, in these words, that the file may be lost if
// the computer stops now. Jobs, sets, profiles, reports and the sample job's files say the same,
// as a warning (or in a run's result) that leaves the user's page and road as after any save.
#pragma once

#include <QString>
#include <QStringList>

// The title of the message, translated.
QString vx_savedWithDiskErrorTitle();

// The message for the files at paths (full paths, as saved; one or more), translated.
QString vx_savedWithDiskErrorText(const QStringList& paths);
inline QString vx_savedWithDiskErrorText(const QString& path) { return vx_savedWithDiskErrorText(QStringList{path}); }
