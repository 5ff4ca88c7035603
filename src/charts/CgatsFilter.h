// Repair of CGATS / IT8 texts as chart makers and users deliver them: other makers' column names,
// carriage returns, decimal commas, unquoted keyword values, a missing identifier line, missing or
// wrong NUMBER_OF_FIELDS / NUMBER_OF_SETS, undeclared field names, sample lines without a
// data-format block and header lines the strict parser cannot read. The result is a text that
// ISO12642_Parser accepts. No text is ever rejected: every repair is a line edit (rename, quote,
// insert, correct, comment out), and renames, insertions and corrections go to the repair log.
//
// The filter works on bytes: word characters, digits and punctuation are ASCII; every other byte
// is an ordinary non-word character. All working strings belong to the call, so any number of
// filters may run at once. The repair takes time linear in the text (up to a logarithmic factor),
// however many lines, names or words a hostile text holds.
#pragma once

#include "CgatsKnownNames.h"
#include "CgatsLineList.h"

#include <cstdint>
#include <string>
#include <vector>

class CgatsFilter
{
public:
    // One data block of the text.
    struct Messung
    {
        std::vector<std::string> headerLines;
        std::vector<std::string> formatLines;
        std::vector<std::string> dataLines;
        int32_t fieldCount = 0;
        int32_t setCount = 0;
    };

    // One repair.
    struct Log
    {
        std::vector<std::string> before;
        std::vector<std::string> after;
        std::string message;
        uint32_t line = 0; // 0xFFFFFFFF: the whole text
    };

    static const char cgats_alnum_[];
    static const char cgats_numerisch_[];
    static const char cgats_ziffer_[];
    static const char cgats_alpha_[];
    static const char leer_zeichen_[];
    static constexpr int kKnownNameCount = 47;
    static const char ss_woerter_[kKnownNameCount][16];

    CgatsFilter();

    // Takes the first length bytes of text, or the text up to its first NUL when that is shorter.
    // A text over 64 MiB is not taken (a log entry says so): the repair then gives an empty text.
    void lade(const char* text, unsigned long length);
    // Empties input and output and resets the known names to the built-in ones.
    void clear();
    // Runs the repair; the result is also kept in output.
    std::string cgats_korrigieren_();

    int suchenUndErsetzen_(std::string& text, const char* search, const char* replacement, unsigned long from);
    int logEintrag_(const std::string& message, int line, const std::string& before, const std::string& after);
    int sucheSchluesselwort_(std::string line);
    int editZeile_(CgatsLineList& lines, int index, int lineClass, bool flag);
    void setzeWortInAnfuehrungszeichen_(std::string& text, unsigned long from);
    std::vector<std::string> unterscheideZiffernWorte_(std::string& line);
    int sucheInDATA_FORMAT_(std::string& line, int& index);
    int zeilenOhneDuplikate_(std::vector<std::string>& list);
    void neuerAbschnitt_();

    // Settings.
    std::string identifier = "ICCEXAM";
    std::string comment;
    std::string spectralPrefix = "R_";
    bool quoteWords = false;

    // Results and working state.
    std::vector<Messung> sections;
    std::vector<Log> log;
    std::string output;
    std::string input;
    // The known names as a list (KEYWORD names appended); the questions go to m_knownNames.
    std::vector<std::string> knownNames;
    CgatsLineList lines;
    int32_t rewriteDataLines = 1;
    int32_t numberOfFieldsLine = -1;

private:
    void addKnownName(const std::string& name);
    bool isKnownName(const std::string& name) const;
    void quoteKeywordValue(std::string& line);
    void correctCount(int lineIndex, int count, const char* message, const std::string& countLine);

    CgatsKnownNames m_knownNames;
    bool m_knownNamesSorted = false; // knownNames is sorted and free of repeats
};

// The live entry: identifier "IS12642", the maker's comment, words quoted, data lines rewritten.
std::string cgats_max_korrigieren(const char* text, unsigned long length);
// The same with the filter's defaults (identifier "ICCEXAM", no comment, no quoting).
std::string cgats_korrigieren(const char* text, unsigned long length);

// Replaces, from position from on, every occurrence of search by replacement (searching on after
// each inserted replacement); returns the count. An empty search text replaces nothing.
int suchenErsetzen(std::string& text, const char* search, const char* replacement, unsigned long from);
int suchenErsetzen(std::string& text, const std::string& search, const std::string& replacement, unsigned long from);
// The text (up to its first NUL) split at line feeds; a final line feed gives no empty last line.
std::vector<std::string> zeilenNachVector(const std::string& text);
// Position of the first occurrence of word at or after from that is followed by the end of the
// text or white space; -1 when there is none.
long sucheWort(const std::string& text, std::string word, unsigned long from);
