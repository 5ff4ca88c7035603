// Parser of CGATS texts in the ISO 12642 / CGATS.17 style: header keyword values, the columns of
// the data-format block and the data sets as rows of texts. Tolerant of header words it does not
// know (reported, skipped), strict about the structure it needs (counts, block order, quoted
// keyword values). Every message is appended to errorText; parse() says only whether a data block
// was read (0) or not (-1). After 0, rows holds exactly numberOfSets rows of numberOfFields values.
#pragma once

#include "ISO12642_Scanner.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace Keyword {
enum Type : int32_t { Text = 1, Integer = 2 };
}

class ISO12642_Parser : public QObject
{
public:
    // Limits on what a file may claim before anything is allocated: real charts have a few
    // thousand patches and a few hundred columns at most.
    static constexpr int kMaxFields = 4096;
    static constexpr int kMaxSets = 1000000;
    static constexpr long long kMaxValues = 4000000;
    // All the column names a text may define (standard, dialect, KEYWORD, format and spectrum
    // names together): a few hundred in real files; beyond this defineColumn refuses.
    static constexpr int kMaxDefinedColumns = 16384;

    explicit ISO12642_Parser(ISO12642_Scanner& scanner);
    ~ISO12642_Parser() override;

    virtual bool defineColumn(const QString& name, bool declared);
    virtual QStringList getDefinedColumns();
    virtual bool addColumn(int position, const QString& name);
    virtual int columnIndex(const QString& name);
    virtual void resizeToNumberOfSets(int n);
    virtual bool setColumnValue(int row, const QString& name, const QString& value);
    virtual bool setColumnValue(int row, int column, const QString& value);
    virtual QString getColumnValue(int row, const QString& name);
    virtual QString getColumnValue(int row, int column);
    virtual bool setNumberOfFields(int n);
    virtual bool setNumberOfSets(int n);
    virtual bool addKeywordValue(const QString& name, const QString& value);
    virtual int parse();
    virtual void ParseError(const QString& message);
    // Hook for dialect words: called for a T_SYMBOL that is no known keyword, with currentToken
    // already holding the token after it. 0 or more: handled; the hook leaves in currentToken the
    // first token it did not consume. The base handles nothing (-1).
    virtual int parse_specific_symbol(const QString& word);

    int parse_data_format();
    int parse_data();
    QStringList getOrderedColumns();

protected:
    // The current token's text as Latin-1; empty when the source gives no buffer.
    QString tokenText();

    ISO12642_Scanner& scanner;
    ISO12642_Scanner::Token_t currentToken = ISO12642_Scanner::T_END;

public:
    int32_t numberOfFields = -1;
    int32_t numberOfSets = -1;
    bool formatRead = false;
    bool dataRead = false;
    QString errorText;
    QMap<QString, Keyword::Type> keywordTypes;
    QMap<QString, QString> keywordValues;
    QStringList keywordNames;
    QStringList declaredNames;
    QStringList definedColumns;
    QSet<QString> definedColumnSet; // the names of definedColumns, for look-up
    QMap<QString, int32_t> columnIndices;
    std::vector<std::vector<QString>> rows;

private:
    int parseText();
    // Reads the integer after NUMBER_OF_FIELDS / NUMBER_OF_SETS; false when the look-ahead is no
    // integer. A value beyond the int range reads as -2 (refused later like any negative count).
    bool readCount(int32_t& count);
};
