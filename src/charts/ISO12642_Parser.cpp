/*
 * Turns the scanner's tokens into header values and a table of texts, always holding one token of
 * look-ahead in currentToken. parse wraps parseText, which acts on each token and hands the two
 * block kinds to parse_data_format and parse_data. The format block fills columnIndices and
 * settles numberOfFields; the data block then fills rows at that width, so a format has to be read
 * before any data. A count of -1 stands for one not stated and is filled in from what the block
 * holds. ParseError only collects messages; what stops the parse is the -1 returned beside it.
 */
#include "ISO12642_Parser.h"
#include "vx_ChartsLog.h"

#include <QDebug>
#include <algorithm>
#include <climits>

namespace {

// Each of these is typed Text, so parseText demands a quoted value after it. The look-up is
// case-sensitive, unlike the scanner's match of its own block words.
const char* const kStandardKeywords[] = {
    "FILE_DESCRIPTOR", "ORIGINATOR", "DESCRIPTOR", "CREATED", "INSTRUMENTATION", "MEASUREMENT_SOURCE",
    "PRINT_CONDITIONS", "CONTROL_REFERENCE_FILE_NAME", "CERTIFY_REFERENCE_FILE_NAME",
    "GAIN_REFERENCE_FILE_NAME", "FILTER_STATUS", "MANUFACTURER", "PROD_DATE", "SERIAL", "MATERIAL",
    "NUMBER_OF_FIELDS", "NUMBER_OF_SETS",
};

// Being defined gives a column no position yet: columnIndex answers -1 until addColumn places the
// name.
const char* const kStandardColumns[] = {
    "SAMPLE_ID", "STRING", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "D_RED", "D_GREEN", "D_BLUE",
    "D_VIS", "GAIN_C", "GAIN_M", "GAIN_Y", "GAIN_K", "SPECTRAL_NM", "SPECTRAL_PCT", "XYZ_X", "XYZ_Y",
    "XYZ_Z", "XYY_X", "XYY_Y", "XYY_PY", "LAB_L", "LAB_A", "LAB_B", "LAB_C", "LAB_H", "LAB_DE",
    "STDEV_X", "STDEV_Y", "STDEV_Z", "STDEV_L", "STDEV_A", "STDEV_B", "STDEV_DE",
};

} // namespace

ISO12642_Parser::ISO12642_Parser(ISO12642_Scanner& s) : scanner(s)
{
    for (const char* k : kStandardKeywords) {
        keywordTypes.insert(QString::fromLatin1(k), Keyword::Text);
        keywordNames.append(QString::fromLatin1(k));
    }
    // The qualified call makes plain that no override runs here, as a derived class is not
    // constructed yet. With false, these names stay out of declaredNames.
    for (const char* c : kStandardColumns) ISO12642_Parser::defineColumn(QString::fromLatin1(c), false);
}

ISO12642_Parser::~ISO12642_Parser() = default;

QString ISO12642_Parser::tokenText()
{
    // fromLatin1 copies the text, so the result outlives the next scan, which clears the buffer
    // behind this pointer.
    const char* t = scanner.dataAsCharPtr();
    return t ? QString::fromLatin1(t) : QString();
}

bool ISO12642_Parser::defineColumn(const QString& name, bool declared)
{
    // The limit counts entries of the list, so a name defined twice counts twice although the set
    // holds it once.
    if (definedColumns.size() >= kMaxDefinedColumns) return false;
    definedColumns.append(name);
    definedColumnSet.insert(name);
    if (declared) declaredNames.append(name);
    return true;
}

QStringList ISO12642_Parser::getDefinedColumns() { return definedColumns; }

bool ISO12642_Parser::addColumn(int position, const QString& name)
{
    // Only a defined name can get a position; a name placed again takes the later one.
    if (!definedColumnSet.contains(name)) return false;
    columnIndices[name] = position;
    return true;
}

// The -1 for a name without a position is refused by setColumnValue and getColumnValue as a
// negative column, so their overloads by name need no check of their own.
int ISO12642_Parser::columnIndex(const QString& name) { return columnIndices.value(name, -1); }

void ISO12642_Parser::resizeToNumberOfSets(int n)
{
    // Never allocate beyond what any chart can hold, whatever a caller or a file asks: a larger
    // request is cut to the most rows allowed, so that every value the data block may hold up to
    // that limit has its cell.
    const long long fields = numberOfFields >= 1 ? numberOfFields : 0;
    long long wanted = std::min<long long>(n, kMaxSets);
    // With 4096 fields, 4000000 / 4096 leaves at most 976 rows, whatever n asks for.
    if (fields > 0) wanted = std::min(wanted, kMaxValues / fields);
    // The table only grows here. An unstated count of -1 ends at this point too, and the rows are
    // then added as values arrive.
    if (wanted <= 0 || static_cast<size_t>(wanted) <= rows.size()) return;
    // Only new rows get the present width; rows already there keep theirs, which is why parse_data
    // clears the table first.
    rows.resize(static_cast<size_t>(wanted), std::vector<QString>(static_cast<size_t>(fields)));
}

bool ISO12642_Parser::setColumnValue(int row, const QString& name, const QString& value)
{
    return setColumnValue(row, columnIndex(name), value);
}

bool ISO12642_Parser::setColumnValue(int row, int column, const QString& value)
{
    if (row < 0 || column < 0) return false;
    // Row 0 of an empty table asks for 100 rows, and row 100 later asks for 200. Testing against
    // kMaxSets first also keeps row + 100 from overflowing.
    if (row < kMaxSets && static_cast<size_t>(row) >= rows.size()) resizeToNumberOfSets(row + 100);
    // The resize may have been cut short, or the row may have no cells when no field count was
    // known, so both bounds are tested against the table as it now stands.
    if (static_cast<size_t>(row) >= rows.size() || static_cast<size_t>(column) >= rows[size_t(row)].size()) {
        qCDebug(vxCharts, "illegal col %d (row %d)!", column, row);
        return false;
    }
    rows[size_t(row)][size_t(column)] = value;
    return true;
}

QString ISO12642_Parser::getColumnValue(int row, const QString& name) { return getColumnValue(row, columnIndex(name)); }

QString ISO12642_Parser::getColumnValue(int row, int column)
{
    // Outside the table the answer is a null QString, the same as for a cell that was never set.
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= rows.size()) return QString();
    const auto& r = rows[size_t(row)];
    if (static_cast<size_t>(column) >= r.size()) return QString();
    return r[size_t(column)];
}

bool ISO12642_Parser::setNumberOfFields(int n)
{
    numberOfFields = n;
    return true;
}

bool ISO12642_Parser::setNumberOfSets(int n)
{
    numberOfSets = n;
    return true;
}

bool ISO12642_Parser::addKeywordValue(const QString& name, const QString& value)
{
    // A keyword given again adds to its text: the values "ab" and "cd" are kept as "abcd", with
    // nothing between them.
    keywordValues[name] = keywordValues.value(name) + value;
    return true;
}

void ISO12642_Parser::ParseError(const QString& message)
{
    // Collecting a message does not stop the parse. Where the error is fatal the caller returns -1
    // itself; after an unknown header word, for one, it goes on.
    errorText += message;
    errorText += QLatin1Char('\n');
    qCDebug(vxCharts, "ERROR in line %d:<%s>", int(scanner.lineNumber - 1), message.toLatin1().constData());
}

int ISO12642_Parser::parse_specific_symbol(const QString&) { return -1; }

QStringList ISO12642_Parser::getOrderedColumns()
{
    QStringList ordered;
    const int n = columnIndices.size();
    // The map runs in name order, not by position, so empty slots are laid out first and each name
    // is then put where its position says.
    for (int i = 0; i < n; ++i) ordered.append(QString());
    for (auto it = columnIndices.cbegin(); it != columnIndices.cend(); ++it)
        if (it.value() >= 0 && it.value() < n) ordered[it.value()] = it.key();
    return ordered;
}

bool ISO12642_Parser::readCount(int32_t& count)
{
    // On false, count is left unset; both callers return at once without using it.
    if (currentToken != ISO12642_Scanner::T_INTEGER) return false;
    bool ok = false;
    const QString text = tokenText();
    const long long v = text.toLongLong(&ok);
    // A lone "-" is an integer token too; it counts 0. Beyond the int range it saturates, so the
    // bounds checks see it as too large (or as negative) instead of a wrapped value.
    if (!ok) count = text.size() > 1 ? (text.startsWith(QLatin1Char('-')) ? INT_MIN : INT_MAX) : 0;
    else if (v > INT_MAX) count = INT_MAX;
    else if (v < INT_MIN) count = INT_MIN;
    else count = static_cast<int32_t>(v);
    // The integer stays the current token; the caller scans past it.
    return true;
}

int ISO12642_Parser::parse()
{
    // Every exit of parseText comes back through here, so the size check below covers success and
    // failure alike.
    const int result = parseText();
    // A text cut at the size limit may still look complete up to the cut: it never counts.
    if (scanner.tooLarge) {
        ParseError(ISO12642_Scanner::tooLargeMessage());
        return -1;
    }
    return result;
}

int ISO12642_Parser::parseText()
{
    using S = ISO12642_Scanner;
    currentToken = scanner.scan();
    if (!scanner.dataAsCharPtr()) {
        ParseError(QStringLiteral("no data, file empty?"));
        return -1;
    }

    // The identifier is passed over, unless it is the maker's name: then the maker's reference
    // header must follow word by word.
    const bool makerFile = (tokenText() == QLatin1String("Quellmarke"));
    currentToken = scanner.scan();
    if (makerFile) {
        // Letter case counts, and each word has to be a bare symbol: a quoted one is refused.
        // After the last match currentToken holds the token behind the header.
        static const char* const header[] = {"brivo", "lux", "Reference", "File"};
        for (const char* word : header) {
            if (currentToken != S::T_SYMBOL || tokenText() != QLatin1String(word)) {
                ParseError(QStringLiteral("This is not a valid brivo file"));
                return -1;
            }
            currentToken = scanner.scan();
        }
    }

    do {
        const S::Token_t t = currentToken;
        // Kind and text are taken before scanning on, because the scan replaces both. Within the
        // switch, t and s are the word at hand and currentToken is what follows it.
        const QString s = tokenText();
        currentToken = scanner.scan();
        switch (t) {
        case S::T_BEGIN_DATA_FORMAT:
            // A stated count has to be positive, while -1 lets the block count its own columns.
            // Zero and other negative counts go to the error below.
            if (numberOfFields > 0 || numberOfFields == -1) {
                if (numberOfFields > kMaxFields) {
                    ParseError(QStringLiteral("NUMBER_OF_FIELDS is too large"));
                    return -1;
                }
                if (parse_data_format() != 0) return -1;
                // The block parser stops on its end word without consuming it, so that word is
                // stepped over here.
                currentToken = scanner.scan();
            } else {
                ParseError(QStringLiteral("NUMBER_OF_FIELDS has to be defined before BEGIN_DATA_FORMAT"));
                return -1;
            }
            break;
        case S::T_BEGIN_DATA:
            if (!formatRead) {
                ParseError(QStringLiteral("BEGIN_DATA_FORMAT is needed before BEGIN_DATA"));
                return -1;
            }
            if (numberOfSets > 0 || numberOfSets == -1) {
                // The counts may have been restated after the data format: check them again here,
                // before the table is allocated.
                if (numberOfFields < 1 || numberOfFields > kMaxFields) {
                    ParseError(QStringLiteral("NUMBER_OF_FIELDS has to be defined before BEGIN_DATA_FORMAT"));
                    return -1;
                }
                // The product is taken in 64 bits: 1000000 sets of 4096 fields are 4096000000
                // values, more than an int holds. An unstated count of -1 passes, and parse_data
                // then applies the limits as the values come in.
                if (numberOfSets > kMaxSets
                    || static_cast<long long>(numberOfSets) * numberOfFields > kMaxValues) {
                    ParseError(QStringLiteral("NUMBER_OF_SETS is too large"));
                    return -1;
                }
                if (parse_data() != 0) return -1;
                currentToken = scanner.scan();
            } else {
                ParseError(QStringLiteral("NUMBER_OF_SETS has to be defined before BEGIN_DATA"));
                return -1;
            }
            break;
        case S::T_NUMBER_OF_FIELDS: {
            int32_t n;
            if (!readCount(n)) return -1;
            // The setter takes any value; its range is judged only when a block that needs it
            // begins.
            setNumberOfFields(n);
            currentToken = scanner.scan();
            break;
        }
        case S::T_NUMBER_OF_SETS: {
            int32_t n;
            if (!readCount(n)) return -1;
            setNumberOfSets(n);
            currentToken = scanner.scan();
            break;
        }
        case S::T_KEYWORD: {
            const QString name = tokenText();
            // From here on the declared word works in two places: in the header, followed by a
            // quoted value, and as a column name in the data format.
            keywordTypes[name] = Keyword::Text;
            if (!defineColumn(name, true)) {
                ParseError(QStringLiteral("failed to define column"));
                return -1;
            }
            currentToken = scanner.scan();
            break;
        }
        case S::T_SYMBOL: {
            auto k = keywordTypes.constFind(s);
            if (k != keywordTypes.cend()) {
                const S::Token_t wanted = (k.value() == Keyword::Integer) ? S::T_INTEGER : S::T_STRING;
                // A Text keyword followed by a bare number, as in CREATED 2004, ends the parse,
                // whereas an unknown word is only reported.
                if (currentToken != wanted) {
                    ParseError(QStringLiteral("illegal keyword value for %1 in line %2")
                                   .arg(s)
                                   .arg(static_cast<qlonglong>(scanner.lineNumber)));
                    return -1;
                }
                addKeywordValue(s, tokenText());
                currentToken = scanner.scan();
            } else if (parse_specific_symbol(s) < 0) {
                // The token after the unknown word is still current and is dispatched by the next
                // round; a quoted value there is passed over.
                ParseError(QStringLiteral("illegal keyword:") + QStringLiteral(" <") + s + QStringLiteral(">"));
            }
            break;
        }
        default:
            // Strings, numbers and stray block words outside their place are passed over.
            break;
        }
    } while (currentToken != S::T_END);

    // These messages alone do not fail the parse: the result depends on the data block and the
    // counts below.
    if (!keywordValues.contains(QStringLiteral("ORIGINATOR"))) ParseError(QObject::tr("ORIGINATOR is missing"));
    if (!keywordValues.contains(QStringLiteral("DESCRIPTOR")) && !keywordValues.contains(QStringLiteral("FILE_DESCRIPTOR")))
        ParseError(QObject::tr("DESCRIPTOR is missing"));
    if (!keywordValues.contains(QStringLiteral("CREATED"))) ParseError(QObject::tr("CREATED is missing"));

    if (!dataRead) {
        ParseError(QStringLiteral("NUMBER_OF_FIELDS, DATA_FORMAT, NUMBER_OF_SETS, DATA is missing"));
        return -1;
    }
    // The users walk numberOfSets rows of numberOfFields values: a count restated after the data
    // would make them read rows that were never there.
    const bool fieldsAgree = rows.empty() || rows.front().size() == static_cast<size_t>(numberOfFields);
    // The first row stands for all of them, since parse_data builds the whole table at one width.
    // An empty data block has no row to compare.
    if (numberOfSets < 0 || rows.size() != static_cast<size_t>(numberOfSets) || !fieldsAgree) {
        ParseError(QStringLiteral("NUMBER_OF_SETS %1 or NUMBER_OF_FIELDS %2 differs from the %3 data sets read")
                       .arg(numberOfSets)
                       .arg(numberOfFields)
                       .arg(static_cast<qulonglong>(rows.size())));
        return -1;
    }
    return 0;
}

int ISO12642_Parser::parse_data_format()
{
    using S = ISO12642_Scanner;
    // Both the position the next name gets and the number of names read so far.
    int i = 0;
    for (;;) {
        if (currentToken == S::T_END_DATA_FORMAT) {
            if (numberOfFields == -1) {
                // A format without any column leaves nothing to hold data: refuse it here rather
                // than divide by a field count of zero at END_DATA.
                if (i == 0) {
                    ParseError(QStringLiteral("DATA_FORMAT has no fields"));
                    return -1;
                }
                // The counted value now acts like a stated one: a further format block has to list
                // as many names unless NUMBER_OF_FIELDS is restated.
                numberOfFields = i;
            } else if (i != numberOfFields) {
                return -1;
            }
            formatRead = true;
            return 0;
        }
        // Names may be bare or quoted. The end of the text is neither, so a block that is never
        // closed ends here instead of looping.
        if (currentToken != S::T_SYMBOL && currentToken != S::T_STRING) return -1;
        // parseText checks a stated count before the block begins; this bounds a block whose count
        // was not stated.
        if (i >= kMaxFields) {
            ParseError(QStringLiteral("NUMBER_OF_FIELDS is too large"));
            return -1;
        }
        const QString name = tokenText();
        // A name not seen before is defined on the spot, so that addColumn accepts it, but it is
        // not marked as declared.
        if (!definedColumnSet.contains(name) && !defineColumn(name, false)) {
            ParseError(QStringLiteral("too many column names"));
            return -1;
        }
        if (!addColumn(i, name)) {
            ParseError(QStringLiteral("failed to add undefined Column '%1'").arg(name));
            return -1;
        }
        ++i;
        currentToken = scanner.scan();
    }
}

int ISO12642_Parser::parse_data()
{
    using S = ISO12642_Scanner;
    // Each data block makes the table anew, at the field count it is read with.
    rows.clear();
    resizeToNumberOfSets(numberOfSets);
    int row = 0;
    int column = 0;
    long long count = 0;
    for (;;) {
        const char* failure = nullptr;
        switch (currentToken) {
        // The token kind chooses only the message; the value itself is stored as its text whatever
        // the kind.
        case S::T_SYMBOL: failure = "addSymbolValue failed"; break;
        case S::T_STRING: failure = "addStringValue failed"; break;
        case S::T_INTEGER: failure = "addIntegerValue failed"; break;
        case S::T_FLOAT: failure = "addFloatValue failed"; break;
        case S::T_END_DATA: {
            // With 4 fields, 12 values give 3 sets and the test below holds. 13 values also divide
            // to 3, but 3 * 4 is 12, so the incomplete row is refused. parseText has made sure
            // that the divisor is at least 1.
            if (numberOfSets == -1) numberOfSets = static_cast<int32_t>(count / numberOfFields);
            if (count == static_cast<long long>(numberOfSets) * numberOfFields) {
                // The table grew by a hundred rows at a time: it keeps the rows read.
                rows.resize(static_cast<size_t>(numberOfSets));
                dataRead = true;
                return 0;
            }
            qCDebug(vxCharts, "NUMBER_OF_FIELDS %d", numberOfFields);
            qCDebug(vxCharts, "NUMBER_OF_SETS   %d", numberOfSets);
            qCDebug(vxCharts, "number of values %lld", count);
            ParseError(QStringLiteral("illegal number of data sets"));
            return -1;
        }
        // Any other token, the end of the text included, ends a block that was not closed.
        default: return -1;
        }
        // Without a stated set count the table grows with the data; the data may not outgrow
        // what a stated count would have been allowed.
        if (count >= kMaxValues || row >= kMaxSets) {
            ParseError(QStringLiteral("illegal number of data sets"));
            return -1;
        }
        // A value that finds no cell is reported but still counted, so the values after it keep
        // their row and column.
        if (!setColumnValue(row, column, tokenText())) ParseError(QString::fromLatin1(failure));
        currentToken = scanner.scan();
        // Values fill the table row by row; line ends in the text play no part, so a set may span
        // several lines.
        if (++column >= numberOfFields) {
            column = 0;
            ++row;
        }
        ++count;
    }
}
