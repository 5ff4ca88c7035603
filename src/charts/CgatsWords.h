// The words of a CGATS text as its reader parts them, for messages that name what a file holds in
// the file's own terms: words are parted by any white space (spaces, tabs, both mixed), and a text
// in double quotes is one word.
#pragma once

#include <QString>
#include <QStringList>

// The words of one line, a quoted text with its quotes.
QStringList cgatsWords(const QString& line);

// The field names of the text's last data-format block (the words between BEGIN_DATA_FORMAT and
// END_DATA_FORMAT), as the file spells them, without comments and quotes; empty when the
// text has no such block.
QStringList cgatsFormatFields(const QString& text);
