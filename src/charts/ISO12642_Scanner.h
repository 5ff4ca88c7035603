// Tokeniser of CGATS / IT8 texts (chart definitions, reference data, illuminant files, chart
// texts). The base knows the token grammar, the scanner keywords and the line count; a derived
// class supplies the bytes and keeps the current token's text.
//
// Characters travel as int: 0..255 for a byte and kEndOfInput for the end of the source, so a
// Latin-1 "ÿ" (byte 0xFF) in a text is an ordinary byte and never ends or truncates the input.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class QIODevice;

class ISO12642_Scanner
{
public:
    enum Token_t : int32_t {
        T_END = 0,
        T_SYMBOL = 1,
        T_STRING = 2,
        T_INTEGER = 3,
        T_FLOAT = 4,
        T_IS12642 = 5,
        T_NUMBER_OF_FIELDS = 6,
        T_BEGIN_DATA_FORMAT = 7,
        T_END_DATA_FORMAT = 8,
        T_NUMBER_OF_SETS = 9,
        T_BEGIN_DATA = 10,
        T_END_DATA = 11,
        T_KEYWORD = 12,
    };

    // Outside the byte range 0..255 on purpose.
    static constexpr int kEndOfInput = -1;

    struct KeywordEntry
    {
        const char* text; // nullptr ends the table
        Token_t token;
    };
    static const KeywordEntry keywords[];

    ISO12642_Scanner();
    virtual ~ISO12642_Scanner();

    // The next byte of the source (0..255), or kEndOfInput.
    virtual int getNextChar() = 0;
    virtual void addDataChar(char c) = 0;
    virtual void eraseData() = 0;
    // The current token's text, NUL-terminated; a source may answer nullptr (no buffer).
    virtual const char* dataAsCharPtr() = 0;

    Token_t scan();

    static Token_t symbol2Token(const char* text);
    // Display text of a token kind with the current token's text, e.g. "<Integer>(42)".
    QByteArray token2Symbol(Token_t token);

    // The given-back character if any (and clears it), else the next byte of the source.
    int getChar();
    // Gives a character back; a byte of 0x80 or more is refused with -1.
    int ungetChar(char c);

    int32_t pushedBack = -1;
    uint8_t lastLineEnd = 0; // 0 other, 1 after CR, 2 after LF
    int64_t lineNumber = 1;

    // The most a text may hold, as for the patch data files: a chart's reference data take a few
    // hundred KiB. A source that reaches it ends there and sets tooLarge; the parsers then fail.
    static constexpr int64_t kMaxTextBytes = 64LL * 1024 * 1024;
    static QString tooLargeMessage();
    bool tooLarge = false;
};

// Reads an open QIODevice (a QFile, or a QBuffer of repaired text). The device stays open and
// belongs to the caller. At the device's end one line feed is delivered first, so a final number
// or word without a line end still ends as a token.
class ISO12642_QFile_Scanner : public ISO12642_Scanner
{
public:
    // maxBytes: the most the device may deliver (at most the common limit).
    explicit ISO12642_QFile_Scanner(QIODevice& device, int64_t maxBytes = kMaxTextBytes);
    ~ISO12642_QFile_Scanner() override;

    int getNextChar() override;
    void addDataChar(char c) override;
    void eraseData() override;
    const char* dataAsCharPtr() override;

private:
    QIODevice& device;
    QByteArray data;
    int64_t maxBytes;
    int64_t bytesRead = 0;
    bool finalNewlineGiven = false;
};
