/*
 * Splits lines into words by pattern, and gathers the words between the two format markers across
 * lines, cutting each line at its first # beforehand.
 */
#include "CgatsWords.h"

#include <QRegularExpression>

QStringList cgatsWords(const QString& line)
{
    // A quote without a partner matches neither alternative and is skipped: "AB yields AB.
    static const QRegularExpression word(QStringLiteral("\"[^\"]*\"|[^\\s\"]+"));
    QStringList words;
    for (auto it = word.globalMatch(line); it.hasNext();)
        words.append(it.next().captured());
    return words;
}

QStringList cgatsFormatFields(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList fields, block;
    bool inFormat = false;
    // The block is a run of words, wherever its lines break.
    for (const QString& line : text.split(lineEnd)) {
        for (QString word : cgatsWords(line.section(QLatin1Char('#'), 0, 0))) {
            if (!inFormat) {
                inFormat = word == QLatin1String("BEGIN_DATA_FORMAT");
                block.clear();
            } else if (word == QLatin1String("END_DATA_FORMAT")) {
                // Fields change only at an end marker, so an unclosed last block leaves the
                // previous block's names in the result.
                fields = block;
                inFormat = false;
            } else {
                if (word.startsWith(QLatin1Char('"')))
                    word = word.mid(1, word.size() - 2);
                block.append(word);
            }
        }
    }
    return fields;
}
