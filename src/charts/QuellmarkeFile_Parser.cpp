/*
 * Extends the base parser with the dialect's keywords: the constructor defines column names in
 * advance, and parse_specific_symbol passes a recognised keyword to its block reader. The block
 * readers share currentToken with the base class; they start on the token after the keyword and,
 * on success, leave currentToken on the first token after their block. A linearization block fills
 * a table that is later read by colour name. LinearizationParser reuses the same block reader
 * behind its own search loop.
 */
#include "QuellmarkeFile_Parser.h"
#include "vx_ChartsLog.h"

#include <QDebug>

namespace {

// The index in both tables is also the row in linearization and hasLinearization, so the two must
// keep the same order.
const char* const kColorLabels[4] = {"CYAN:", "MAGENTA:", "YELLOW:", "BLACK:"};
const char* const kColorNames[4] = {"CYAN", "MAGENTA", "YELLOW", "BLACK"};

} // namespace

QuellmarkeFile_Parser::QuellmarkeFile_Parser(ISO12642_Scanner& s) : ISO12642_Parser(s)
{
    numberOfFields = -1;
    numberOfSets = -1;
    QuellmarkeFile_Parser::defineColumn(QStringLiteral("CMY_C"), false);
    QuellmarkeFile_Parser::defineColumn(QStringLiteral("CMY_M"), false);
    QuellmarkeFile_Parser::defineColumn(QStringLiteral("CMY_Y"), false);
    // Defines 101 names, R_300 to R_800, which exist even when the text has no spectrum block.
    for (int w = 300; w <= 800; w += 5) QuellmarkeFile_Parser::defineColumn(QStringLiteral("R_%1").arg(w), false);
}

QuellmarkeFile_Parser::~QuellmarkeFile_Parser() = default;

// Expects currentToken to be already past word. Returns 0 when the word was handled, and -1 for an
// unknown word or a block that failed.
int QuellmarkeFile_Parser::parse_specific_symbol(const QString& word)
{
    if (word == QLatin1String("LINEARIZATION:")) return parseLinearizationBlock();
    if (word == QLatin1String("BEGIN_SPECTRUM")) return parseSpectrumBlock();
    if (word == QLatin1String("RELATIVE_PATCH_POSITIONS_TR_YF")) {
        // The string is not consumed: the main loop passes over it.
        if (currentToken == ISO12642_Scanner::T_STRING) {
            const char* t = scanner.dataAsCharPtr();
            patchPositions = QString::fromUtf8(t ? t : "");
        }
        return 0;
    }
    return -1;
}

// Reads keyword and integer pairs in free order up to END_SPECTRUM. Values go straight into the
// members, so a block that fails later still leaves those it has read.
int QuellmarkeFile_Parser::parseSpectrumBlock()
{
    using S = ISO12642_Scanner;
    struct Entry
    {
        const char* word;
        int32_t* value;
        bool given;
    };
    // The given flags are local: a keyword may not repeat within one block, but a later block can
    // set it again.
    Entry entries[3] = {{"SPECTRUM_START", &m_spectrumStart, false},
                        {"SPECTRUM_END", &m_spectrumEnd, false},
                        {"SPECTRUM_INC", &m_spectrumInc, false}};
    for (;;) {
        if (currentToken != S::T_SYMBOL) return -1;
        const QString word = tokenText();
        if (word == QLatin1String("END_SPECTRUM")) {
            // Reports each missing keyword before giving up, not just the first.
            bool complete = true;
            for (const Entry& e : entries) {
                if (!e.given) {
                    ParseError(QStringLiteral("%1 is undefined").arg(QLatin1String(e.word)));
                    complete = false;
                }
            }
            if (!complete) return -1;
            // In 64 bits, end - start cannot overflow: from -2000000000 to 2000000000 it is
            // 4000000000, too large for int32_t.
            const long long start = m_spectrumStart, end = m_spectrumEnd, inc = m_spectrumInc;
            // The columns are stepped from the start towards the end: a step of zero or less
            // would never arrive, and an absurd range would define millions of names.
            if (inc <= 0) {
                ParseError(QStringLiteral("SPECTRUM_INC has to be positive"));
                return -1;
            }
            if (end > start && (end - start) / inc > kMaxFields) {
                ParseError(QStringLiteral("SPECTRUM_START, SPECTRUM_END and SPECTRUM_INC give too many columns"));
                return -1;
            }
            // Repeated blocks add up: together they stay within the names a text may define.
            const long long names = end > start ? (end - start + inc - 1) / inc : 0;
            // Rounding up makes names match the loop below: 400 to 705 by 10 gives (305 + 9) / 10
            // = 31, R_400 to R_700.
            if (definedColumns.size() + names > kMaxDefinedColumns) {
                ParseError(QStringLiteral("too many column names"));
                return -1;
            }
            for (long long w = start; w < end; w += inc) defineColumn(QStringLiteral("R_%1").arg(w), false);
            currentToken = scanner.scan();
            return 0;
        }
        Entry* entry = nullptr;
        for (Entry& e : entries)
            if (word == QLatin1String(e.word)) entry = &e;
        // Any other word (a misspelt SPECTRUM_STEP ...) ends the block like a number does; it
        // is left for the main parse, which reports it.
        if (!entry) return -1;
        if (entry->given) {
            ParseError(QStringLiteral("%1 is already defined").arg(QLatin1String(entry->word)));
            return -1;
        }
        currentToken = scanner.scan();
        if (currentToken != S::T_INTEGER) {
            ParseError(QStringLiteral("INTEGER required as parameter of %1").arg(QLatin1String(entry->word)));
            return -1;
        }
        *entry->value = tokenText().toInt();
        currentToken = scanner.scan();
        entry->given = true;
    }
}

// Accepts colour rows in varying order, each a label and ten numbers. A repeated colour overwrites
// its earlier values; a bad number fails the block but keeps those already stored.
int QuellmarkeFile_Parser::parseLinearizationBlock()
{
    using S = ISO12642_Scanner;
    for (;;) {
        if (currentToken != S::T_SYMBOL) return 0;
        const QString label = tokenText();
        int colour = -1;
        for (int c = 0; c < 4; ++c)
            if (label == QLatin1String(kColorLabels[c])) colour = c;
        // An unknown word ends the block without error and stays in currentToken for the caller.
        if (colour < 0) return 0;
        for (int position = 0; position < 10; ++position) {
            currentToken = scanner.scan();
            if (currentToken != S::T_INTEGER && currentToken != S::T_FLOAT) {
                ParseError(QStringLiteral("INTERGER or FLOAT value required as linearization value"));
                return -1;
            }
            setLinearization(colour, position, tokenText().toDouble());
        }
        currentToken = scanner.scan();
    }
}

int QuellmarkeFile_Parser::colorIndex(const QString& name)
{
    for (int c = 0; c < 4; ++c)
        if (name == QLatin1String(kColorNames[c])) return c;
    return -1;
}

// Returns 0.0 for an unknown colour or position as well as for an unset value;
// hasLinearizationForColor tells whether a colour was read.
double QuellmarkeFile_Parser::linearizationValue(const QString& colorName, int position) const
{
    const int c = colorIndex(colorName);
    if (c < 0 || position < 0 || position > 9) return 0.0;
    return linearization[c][position];
}

void QuellmarkeFile_Parser::setLinearization(int colour, int position, double value)
{
    if (colour < 0 || colour > 3 || position < 0 || position > 9) return;
    linearization[colour][position] = value;
    // One stored value is enough to mark the colour as present.
    hasLinearization[colour] = true;
}

bool QuellmarkeFile_Parser::hasLinearizationForColor(const QString& colorName) const
{
    const int c = colorIndex(colorName);
    return c >= 0 && hasLinearization[c];
}

LinearizationParser::LinearizationParser(ISO12642_Scanner& s) : QuellmarkeFile_Parser(s) {}

// Skips tokens until the keyword and returns the block's result, or -1 when the text ends first.
int LinearizationParser::parse()
{
    currentToken = scanner.scan();
    while (currentToken != ISO12642_Scanner::T_END) {
        // Type and text are saved before scanning on, because parseLinearizationBlock needs
        // currentToken on the first label, not on the keyword.
        const ISO12642_Scanner::Token_t t = currentToken;
        const QString s = tokenText();
        currentToken = scanner.scan();
        if (t == ISO12642_Scanner::T_SYMBOL && s == QLatin1String("LINEARIZATION:")) return parseLinearizationBlock();
    }
    qCDebug(vxCharts, "LinearizationParser::parser: NO linearization-block found");
    return -1;
}
