/*
 * Splits a text into tokens with a state machine fed one character at a time. scan pulls bytes
 * through getNextChar, collects the token's text with addDataChar and returns its kind; the text
 * is read through dataAsCharPtr and lasts only until the next scan clears it. A character that
 * ends one token but may begin the next waits in the single slot pushedBack. The QIODevice source
 * supplies the bytes and the text buffer, and ends the input once its size limit is passed.
 */
#include "ISO12642_Scanner.h"

#include <algorithm>

#include <QIODevice>

// Entries are matched as whole words, so their order is free. The null text ends the loops over
// the table, and its T_END is never handed out.
const ISO12642_Scanner::KeywordEntry ISO12642_Scanner::keywords[] = {
    {"IS12642", T_IS12642},
    {"NUMBER_OF_FIELDS", T_NUMBER_OF_FIELDS},
    {"BEGIN_DATA_FORMAT", T_BEGIN_DATA_FORMAT},
    {"END_DATA_FORMAT", T_END_DATA_FORMAT},
    {"NUMBER_OF_SETS", T_NUMBER_OF_SETS},
    {"BEGIN_DATA", T_BEGIN_DATA},
    {"END_DATA", T_END_DATA},
    {"KEYWORD", T_KEYWORD},
    {nullptr, T_END},
};

namespace {

// Character classes are ASCII only: bytes of 0x80 or more belong to none of them.
bool isBlank(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isSymbolExtra(int c) { return c == '$' || c == '%' || c == '-' || c == ':' || c == '_'; }
bool isSymbolChar(int c) { return isLetter(c) || isDigit(c) || isSymbolExtra(c); }

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool equalsIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (asciiUpper(*a) != asciiUpper(*b)) return false;
    // Equal only when both end together: against BEGIN_DATA_FORMAT, BEGIN_DATA is at its end while
    // the other still has an underscore.
    return *a == *b;
}

const char* displayText(ISO12642_Scanner::Token_t t)
{
    switch (t) {
    case ISO12642_Scanner::T_END: return "<end-of-input>";
    case ISO12642_Scanner::T_SYMBOL: return "<Symbol>";
    case ISO12642_Scanner::T_STRING: return "<String>";
    case ISO12642_Scanner::T_INTEGER: return "<Integer>";
    case ISO12642_Scanner::T_FLOAT: return "<Float>";
    default: break;
    }
    for (const auto* k = ISO12642_Scanner::keywords; k->text; ++k)
        if (k->token == t) return k->text;
    // Null makes token2Symbol print the token's number instead.
    return nullptr;
}

} // namespace

ISO12642_Scanner::ISO12642_Scanner() = default;
ISO12642_Scanner::~ISO12642_Scanner() = default;

ISO12642_Scanner::Token_t ISO12642_Scanner::symbol2Token(const char* text)
{
    if (!text) return T_SYMBOL;
    // Letter case makes no difference, so begin_data opens a block as well.
    for (const auto* k = keywords; k->text; ++k)
        if (equalsIgnoringCase(k->text, text)) return k->token;
    return T_SYMBOL;
}

QByteArray ISO12642_Scanner::token2Symbol(Token_t token)
{
    const char* display = displayText(token);
    if (!display) return QByteArray("unknown(") + QByteArray::number(int(token)) + ')';
    const char* text = dataAsCharPtr();
    return QByteArray(display) + '(' + QByteArray(text ? text : "") + ')';
}

int ISO12642_Scanner::getChar()
{
    // The slot is shared with scan, and -1 marks it empty.
    if (pushedBack != -1) {
        const int c = pushedBack;
        pushedBack = -1;
        return c;
    }
    return getNextChar();
}

int ISO12642_Scanner::ungetChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // A refused byte leaves the slot as it was; an accepted one replaces whatever waited there.
    if (byte >= 0x80) return -1;
    pushedBack = byte;
    return 0;
}

ISO12642_Scanner::Token_t ISO12642_Scanner::scan()
{
    enum State { Start, String, Comment, Integer, Float, Sign, Symbol };
    State state = Start;
    eraseData();

    // Give back only ASCII; a non-ASCII byte after a number would be skipped by the start state
    // anyway.
    auto giveBack = [this](int c) {
        if (c >= 0 && c < 0x80) pushedBack = c;
    };
    auto store = [this](int c) { addDataChar(static_cast<char>(c)); };

    for (;;) {
        int c;
        if (pushedBack != -1) {
            // A line end given back was counted when it was first read, so this path leaves
            // lineNumber alone.
            c = pushedBack;
            pushedBack = -1;
        } else {
            c = getNextChar();
            // A token still unfinished at the end of input is dropped, an unclosed string
            // included.
            if (c == kEndOfInput) return T_END;
            // CR LF, LF CR, a lone CR and a lone LF are one line end each.
            if (c == '\n') {
                if (lastLineEnd != 1) ++lineNumber;
                lastLineEnd = 2;
            } else if (c == '\r') {
                if (lastLineEnd != 2) ++lineNumber;
                lastLineEnd = 1;
            } else {
                lastLineEnd = 0;
            }
        }
        if (c == kEndOfInput) return T_END;

        switch (state) {
        case Start:
            if (c == '"') {
                state = String;
            } else if (c == '#') {
                state = Comment;
            } else if (isDigit(c)) {
                store(c);
                state = Integer;
            } else if (c == '-') {
                // A minus may open a number or a word: -5 becomes an integer, -x a symbol.
                store(c);
                state = Sign;
            } else if (isLetter(c) || c == '$' || c == '%' || c == ':' || c == '_') {
                store(c);
                state = Symbol;
            }
            break;
        case String:
            // Within quotes, blanks, # and line ends are ordinary text, so a string may span
            // lines.
            if (c == '"') return T_STRING;
            store(c);
            break;
        case Comment:
            if (c == '\n' || c == '\r') {
                eraseData();
                state = Start;
            }
            break;
        case Integer:
            if (c == '.' || c == ',') {
                // A decimal comma is stored as a point: 12,5 gives the text 12.5.
                store('.');
                state = Float;
            } else if (isDigit(c)) {
                store(c);
            } else if (isLetter(c) || isSymbolExtra(c)) {
                // Digits may turn out to begin a word: 2004-05-01 becomes a symbol at its first
                // hyphen, keeping the digits already stored.
                store(c);
                state = Symbol;
            } else {
                giveBack(c);
                return T_INTEGER;
            }
            break;
        case Float:
            if (isDigit(c)) {
                store(c);
            } else if (isLetter(c) || isSymbolExtra(c)) {
                // 1.5E-3 becomes a symbol at the E with its text kept whole, and parse_data stores
                // it as it does a number.
                store(c);
                state = Symbol;
            } else {
                giveBack(c);
                return T_FLOAT;
            }
            break;
        case Sign:
            if (isDigit(c)) {
                store(c);
                state = Integer;
            } else if (isLetter(c) || isSymbolExtra(c)) {
                store(c);
                state = Symbol;
            } else {
                giveBack(c);
                return T_INTEGER;
            }
            break;
        case Symbol:
            if (isBlank(c) || c == '#') {
                // Giving # back lets the next scan open the comment with it.
                giveBack(c);
                return symbol2Token(dataAsCharPtr());
            }
            if (isSymbolChar(c)) store(c);
            // Any other byte (".", "/", quotes, non-ASCII) is dropped: CGATS.17 reads CGATS17.
            break;
        }
    }
}

QString ISO12642_Scanner::tooLargeMessage()
{
    // Shifting by 20 divides by 1048576, turning bytes into MiB.
    return QStringLiteral("the text is larger than %1 MiB").arg(kMaxTextBytes >> 20);
}

// A caller can lower the limit but not raise it. The device is held by reference, so it has to
// outlive the scanner.
ISO12642_QFile_Scanner::ISO12642_QFile_Scanner(QIODevice& dev, int64_t limit)
    : device(dev), maxBytes(std::min(limit, kMaxTextBytes))
{
}

ISO12642_QFile_Scanner::~ISO12642_QFile_Scanner() = default;

int ISO12642_QFile_Scanner::getNextChar()
{
    char c;
    if (!tooLarge && device.getChar(&c)) {
        // The first byte beyond the limit ends the text here.
        if (++bytesRead > maxBytes) {
            // With a limit of 10, ten bytes pass and the eleventh sets this flag. It stays set,
            // and ISO12642_Parser::parse then refuses the text.
            tooLarge = true;
            return kEndOfInput;
        }
        // The cast keeps bytes of 0x80 or more positive where char is signed.
        return static_cast<unsigned char>(c);
    }
    if (tooLarge) return kEndOfInput;
    if (!finalNewlineGiven) {
        // One line end is added after the last byte, so that a closing END_DATA without a newline
        // still ends as a token instead of being dropped.
        finalNewlineGiven = true;
        return '\n';
    }
    return kEndOfInput;
}

void ISO12642_QFile_Scanner::addDataChar(char c) { data.append(c); }

void ISO12642_QFile_Scanner::eraseData() { data.clear(); }

// Points into the buffer that the next scan clears, so a caller has to copy what it wants to keep.
const char* ISO12642_QFile_Scanner::dataAsCharPtr() { return data.constData(); }
