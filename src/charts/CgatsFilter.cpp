/*
 * Mends a CGATS text in one forward pass over a list of its lines. lade takes the bytes and resets
 * the known names; cgats_korrigieren_ then unifies line ends and column names over the whole text,
 * splits it, and walks the lines with two flags for being inside a format or a data block. Block
 * lines are counted and stored in the last section, header lines are classified and edited, and
 * the counts are compared when a block ends. Where an edit inserts lines above the current one,
 * the loop index is advanced with it.
 */
#include "CgatsFilter.h"

#include "ISO12642_Scanner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Punctuation belongs to words here, so "LAB_L", "-12.5" and "IT8.7/2" each count as one word. The
// double quote and "#" are left out because they act as delimiters.
const char CgatsFilter::cgats_alnum_[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_|/-+=()[]{}<>&?!:;,.0123456789";
const char CgatsFilter::cgats_numerisch_[] = "-+,.0123456789";
const char CgatsFilter::cgats_ziffer_[] = "0123456789";
// Holds no digits and none of "-+,.", so one character from this set is enough to make a token a
// word instead of a number.
const char CgatsFilter::cgats_alpha_[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_|/=()[]{}<>&?!:;";
const char CgatsFilter::leer_zeichen_[] = " \t\n\v\f\r";

// Each entry has 16 bytes including its final NUL, so a name may have at most 15 characters. A new
// name also needs kKnownNameCount raised.
const char CgatsFilter::ss_woerter_[kKnownNameCount][16] = {
    "SAMPLE_ID",   "SAMPLE_NAME", "CMYK_C",      "CMYK_M",     "CMYK_Y",         "CMYK_K",       "RGB_R",
    "RGB_G",       "RGB_B",       "XYZ_X",       "XYZ_Y",      "XYZ_Z",          "XYY_X",        "XYY_Y",
    "XYY_CAPY",    "LAB_L",       "LAB_A",       "LAB_B",      "D_RED",          "D_GREEN",      "D_BLUE",
    "D_VIS",       "D_MAJOR_FILTER", "SPECTRAL_PCT", "SPECTRAL_DEC", "SPECTRAL_", "nm",           "SPECTRUM_",
    "R_",          "IRR_EV",      "IRR_T",       "IRR_DUV",    "LAB_C",          "LAB_H",        "LAB_DE",
    "LAB_DE_94",   "LAB_DE_CMC",  "LAB_DE_2000", "MEAN_DE",    "STDEV_X",        "STDEV_Y",      "STDEV_Z",
    "STDEV_L",     "STDEV_A",     "STDEV_B",     "STDEV_DE",   "CHI_SQD_PAR",
};

namespace {

constexpr size_t npos = std::string::npos;

// strchr also finds the terminator of the set, so without the first test a NUL byte would belong
// to every class.
bool inClass(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

bool hasAny(const std::string& s, const char* set)
{
    return std::any_of(s.begin(), s.end(), [set](char c) { return inClass(set, c); });
}

// The part of a line before its first "#".
std::string beforeHash(const std::string& line) { return line.substr(0, line.find('#')); }

bool contains(const std::string& s, const char* part) { return s.find(part) != npos; }

// A tab-separated single-letter column ("\tB" followed by white space or the line end) renamed;
// longer names that merely begin with the letter ("\tBLUE") stay as they are. One pass into a new
// line: a line of many such columns must not cost a shift of its rest per rename.
void renameLetterField(std::string& line, char letter, const char* name)
{
    std::string out;
    out.reserve(line.size());
    const size_t n = line.size();
    for (size_t p = 0; p < n;) {
        if (line[p] == '\t' && p + 1 < n && line[p + 1] == letter
            && (p + 2 == n || inClass(CgatsFilter::leer_zeichen_, line[p + 2]))) {
            out += '\t';
            out += name;
            // Steps over the tab and the letter only. The white space behind them is looked at
            // again, so in "\tC\tM" the second tab can still open the next column.
            p += 2;
        } else {
            out += line[p++];
        }
    }
    line.swap(out);
}

// A position past the end appends instead of failing.
void insertLine(CgatsLineList& lines, size_t at, const std::string& text) { lines.insert(std::min(at, lines.size()), text); }

// The first double quote at or after a position that never falls: one scan of the line in all.
class NextQuote
{
public:
    explicit NextQuote(const std::string& text) : m_text(text), m_quote(text.find('"')) {}
    size_t from(size_t position)
    {
        // Searches again only when the remembered quote lies behind the position; once no quote is
        // left, npos stays and costs no further scan.
        if (m_quote != npos && m_quote < position) m_quote = m_text.find('"', position);
        return m_quote;
    }

private:
    // Held by reference, so the text must outlive this object and stay unchanged while it is
    // asked.
    const std::string& m_text;
    size_t m_quote;
};

} // namespace

int suchenErsetzen(std::string& text, const std::string& search, const std::string& replacement, unsigned long from)
{
    // An empty search text would match at every position without moving on, and the loop below
    // would not end.
    if (search.empty() || from >= text.size()) return 0;
    // One pass into a new string: a text of many short replacements (every CR LF of a large file)
    // must not cost a shift of the whole rest per replacement.
    std::string out;
    out.reserve(text.size());
    out.append(text, 0, from);
    int count = 0;
    size_t pos = from;
    // The search goes on in the old text behind the hit, so a replacement that contains the search
    // text, such as "CBTD___" for "CBTD", is not replaced again.
    for (size_t hit; (hit = text.find(search, pos)) != npos; pos = hit + search.size()) {
        out.append(text, pos, hit - pos);
        out += replacement;
        ++count;
    }
    if (count == 0) return 0;
    out.append(text, pos, npos);
    text.swap(out);
    return count;
}

int suchenErsetzen(std::string& text, const char* search, const char* replacement, unsigned long from)
{
    // A null search text becomes empty and replaces nothing; a null replacement deletes the hits.
    return suchenErsetzen(text, std::string(search ? search : ""), std::string(replacement ? replacement : ""), from);
}

std::vector<std::string> zeilenNachVector(const std::string& text)
{
    std::vector<std::string> result;
    // Without a NUL, find gives npos, the largest value, and the minimum is the text size.
    const size_t end = std::min(text.size(), text.find('\0'));
    size_t start = 0;
    while (start < end) {
        size_t lf = text.find('\n', start);
        if (lf == npos || lf > end) lf = end;
        result.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    return result;
}

long sucheWort(const std::string& text, std::string word, unsigned long from)
{
    if (word.empty()) return -1;
    // Only the character after the word is checked, not the one before it. Because "_" is not
    // white space, "BEGIN_DATA" is not found in "BEGIN_DATA_FORMAT", nor "END_DATA" in
    // "END_DATA_FORMAT"; the main loop depends on this to tell the two kinds of block apart.
    for (size_t p = from; (p = text.find(word, p)) != npos; ++p) {
        const size_t after = p + word.size();
        if (after == text.size() || inClass(CgatsFilter::leer_zeichen_, text[after])) return long(p);
    }
    return -1;
}

CgatsFilter::CgatsFilter()
{
    // The repair writes to sections.back() without asking, so there must be a section from the
    // start.
    sections.emplace_back();
    clear();
}

// Settings, sections and log are left as they are, so identifier or comment may be set before
// lade, which calls this. The name list and m_knownNames hold the same names and must be refilled
// together.
void CgatsFilter::clear()
{
    input.clear();
    output.clear();
    knownNames.assign(std::begin(ss_woerter_), std::end(ss_woerter_));
    m_knownNamesSorted = false;
    m_knownNames.clear();
    for (const char* name : ss_woerter_) m_knownNames.add(name);
}

// Appending breaks the sorted order of the list, so the flag is taken back and the next format
// line sorts it again.
void CgatsFilter::addKnownName(const std::string& name)
{
    knownNames.push_back(name);
    m_knownNames.add(name);
    m_knownNamesSorted = false;
}

void CgatsFilter::lade(const char* text, unsigned long length)
{
    // Cleared before the null test, so that after a null or oversized text the repair does not
    // work on the previous input.
    clear();
    if (!text) return;
    // Looks at no more than length bytes, so the text need not end in a NUL.
    const void* nul = std::memchr(text, '\0', length);
    const size_t size = nul ? size_t(static_cast<const char*>(nul) - text) : size_t(length);
    // Beyond the limit of every CGATS reader the text is not taken: the repair gives an empty
    // text, which no parser accepts, and the log says why.
    if (size > size_t(ISO12642_Scanner::kMaxTextBytes)) {
        logEintrag_(ISO12642_Scanner::tooLargeMessage().toStdString(), -1, "", "");
        return;
    }
    input.assign(text, size);
}

// Returns the position of the new entry, so that a caller can add to it later; a position stays
// valid when further entries make the vector move. Line -1 is stored as 0xFFFFFFFF, and empty
// before or after texts are not stored.
int CgatsFilter::logEintrag_(const std::string& message, int line, const std::string& before, const std::string& after)
{
    Log entry;
    entry.message = message;
    entry.line = static_cast<uint32_t>(line);
    if (!before.empty()) entry.before.push_back(before);
    if (!after.empty()) entry.after.push_back(after);
    log.push_back(std::move(entry));
    return int(log.size()) - 1;
}

// Writes one log entry per call with the number of hits, and none when nothing was replaced.
int CgatsFilter::suchenUndErsetzen_(std::string& text, const char* search, const char* replacement, unsigned long from)
{
    const int count = suchenErsetzen(text, search, replacement, from);
    if (count > 0)
        logEintrag_(std::string("Substitution: searchword, x-times, substitute \"") + search + "\", " + std::to_string(count) +
                        ", \"" + replacement + "\"",
                    -1, "", "");
    return count;
}

int CgatsFilter::zeilenOhneDuplikate_(std::vector<std::string>& list)
{
    // unique drops only neighbouring repeats, so the list has to be sorted first.
    std::sort(list.begin(), list.end());
    const auto last = std::unique(list.begin(), list.end());
    const int removed = int(list.end() - last);
    list.erase(last, list.end());
    return removed;
}

void CgatsFilter::neuerAbschnitt_()
{
    // A last section with neither format nor data lines is used again, so two block ends in a row
    // do not leave an empty section between them.
    if (sections.empty() || !sections.back().formatLines.empty() || !sections.back().dataLines.empty())
        sections.emplace_back();
    sections.back().fieldCount = 0;
    sections.back().setCount = 0;
}

bool CgatsFilter::isKnownName(const std::string& name) const { return m_knownNames.anyIn(name); }

// Gives the class that editZeile_ acts on: 0 block structure, left alone; 1 a KEYWORD declaration;
// 2 a keyword whose value needs quotes; 3 a line of field names outside a block; 4, 6 and 7 lines
// to comment out. Names match anywhere in the line, so the order of the tests decides: KEYWORD
// "SAMPLE_ID" is a declaration (1), not a line of field names (3).
int CgatsFilter::sucheSchluesselwort_(std::string line)
{
    if (contains(line, "KEYWORD")) return 1;
    if (contains(line, "SAMPLE_ID") || contains(line, "SAMPLE_NAME")) return 3;
    static const char* const quoted[] = {
        "ORIGINATOR", "DESCRIPTOR", "FILE_DESCRIPTOR", "CREATED", "MANUFACTURER", "PROD_DATE", "SERIAL",
        "MATERIAL", "INSTRUMENTATION", "MEASUREMENT_SOURCE", "PRINT_CONDITIONS", "CONTROL_REFERENCE_FILE_NAME",
        "CERTIFY_REFERENCE_FILE_NAME", "GAIN_REFERENCE_FILE_NAME"};
    for (const char* k : quoted)
        if (contains(line, k)) return 2;
    static const char* const structure[] = {"NUMBER_OF_FIELDS", "BEGIN_DATA_FORMAT", "END_DATA_FORMAT",
                                            "NUMBER_OF_SETS", "BEGIN_DATA", "END_DATA"};
    for (const char* k : structure)
        if (contains(line, k)) return 0;
    if (contains(line, "GRAY_BALANCE")) return 4;
    if (contains(line, "CMY Target") || contains(line, "CMY Daily Target")) return 6;
    if (contains(line, "CMYK Target")) return 7;
    // Any line not recognised above, an empty one included, ends up here.
    return 4;
}

// Puts everything behind position from that stands outside quotes into quotes: ORIGINATOR my lab,
// from 10, becomes ORIGINATOR "my lab". Parts already quoted stay as they are, so "my" lab gives
// "my" "lab".
void CgatsFilter::setzeWortInAnfuehrungszeichen_(std::string& text, unsigned long from)
{
    if (text.find_last_of(cgats_alnum_) == npos) return;
    // Doubled quotes shrink to one. An empty value survives this: CREATED "" becomes CREATED "
    // here, and the loop below closes the open quote again.
    suchenUndErsetzen_(text, "\"\"", "\"", 0);
    // The last word character or quote bounds the rewriting, so trailing blanks stay outside the
    // closing quote.
    size_t last = text.find_last_of(cgats_alnum_);
    const size_t lastQuote = text.rfind('"');
    if (lastQuote != npos && lastQuote > last) last = lastQuote;
    const size_t start = std::min<size_t>(from, text.size());

    // One pass into a new text: the quotes go in front of every word met outside quotes, and one
    // after the last when a quote is left open.
    if (start <= last) {
        std::string out(text, 0, start);
        out.reserve(text.size() + 16);
        bool inside = false;
        for (size_t k = start; k <= last; ++k) {
            const char c = text[k];
            if (c == '"') {
                inside = !inside;
            } else if (!inside && inClass(cgats_alnum_, c)) {
                out += '"';
                inside = true;
            }
            out += c;
        }
        if (inside) out += '"';
        out.append(text, last + 1, npos);
        text.swap(out);
    }

    bool hasValue = false;
    for (size_t k = start; k < text.size(); ++k)
        if (text[k] == '"' || inClass(cgats_alnum_, text[k])) hasValue = true;
    if (!hasValue) {
        // A bare keyword gets the same empty value as a keyword followed by a blank.
        if (start >= text.size()) text += ' ';
        text += "\"\"";
    }
}

// Returns the tokens of a line without their quotes and, with quoteWords set, also puts bare words
// in quotes in the line itself: A1 12,5 becomes "A1" 12.5 and gives the tokens A1 and 12.5.
// Decimal commas are turned into dots whatever the setting, so callers that need the old text must
// pass a copy.
std::vector<std::string> CgatsFilter::unterscheideZiffernWorte_(std::string& line)
{
    suchenUndErsetzen_(line, ",", ".", 0);
    std::vector<std::string> tokens;
    // The line is read as it was and written anew with its words quoted: quotes inserted into the
    // line itself would shift its rest once per word. Every search below starts at or after the
    // previous one, so a line costs one pass.
    std::string out;
    size_t copied = 0; // line[0, copied) is in out
    // Set up only after the commas are replaced, since it remembers a position in the line.
    NextQuote nextQuote(line);
    size_t pos = 0;
    while (pos < line.size()) {
        const size_t start = line.find_first_of(cgats_alnum_, pos);
        if (start == npos) break;

        // A token inside double quotes: an opening quote between the position and the token that
        // is not the closing half of an empty pair.
        bool quoted = false;
        const size_t quote = nextQuote.from(pos);
        if (quote != npos && quote < start) {
            long mark = -1;
            for (size_t k = quote; k < start; ++k) mark = (line[k] == '"' && mark >= 0) ? -1 : long(k);
            quoted = mark >= 0;
        }

        size_t end;
        if (quoted) {
            // A quoted token runs to its closing quote, blanks included; without one it runs to
            // the end of the line.
            end = nextQuote.from(start);
        } else {
            end = line.find_first_of(leer_zeichen_, start);
            // A word ends at a double quote met before the next white space.
            const size_t q = nextQuote.from(start);
            if (q != npos && (end == npos || q < end)) end = q;
        }
        if (end == npos) end = line.size();
        tokens.push_back(line.substr(start, end - start));
        const std::string& token = tokens.back();

        const bool letter = hasAny(token, cgats_alpha_);
        const bool dot = token.find('.') != npos;
        // Without a dot a token needs a digit, so a lone "-" is a word. With a dot the second test
        // is met by the dot itself, as long as no character of cgats_alpha_ occurs.
        const bool number = !letter && ((dot && hasAny(token, cgats_numerisch_)) || (!dot && hasAny(token, cgats_ziffer_)));
        if (!number && !quoted && quoteWords) {
            out.append(line, copied, start - copied);
            out += '"';
            out.append(line, start, end - start);
            out += '"';
            copied = end;
        }
        // Steps over the delimiter too. A closing quote left in place would be taken for the
        // opening quote of the next token.
        pos = end + 1;
    }
    if (copied > 0) {
        out.append(line, copied, npos);
        line.swap(out);
    }
    return tokens;
}

// Counts the field names of a format line and declares the unknown ones by inserting KEYWORD lines
// into lines. index is raised with each insertion, so it still points at the caller's line
// afterwards. Quoting is switched off meanwhile, since field names stay bare.
int CgatsFilter::sucheInDATA_FORMAT_(std::string& line, int& index)
{
    const bool savedQuoting = quoteWords;
    quoteWords = false;
    // Sorting once per change, not once per format line, keeps many format lines linear.
    if (!m_knownNamesSorted) {
        zeilenOhneDuplikate_(knownNames);
        m_knownNamesSorted = true;
    }
    // "nm_" has to come before "nm": with the prefix "R_", nm_400 would otherwise turn into R__400
    // instead of R_400.
    static const char* const prefixes[] = {"nm_", "nm", "SPECTRUM_", "SPECTRAL_", "NM_", "R_"};
    for (const char* p : prefixes)
        if (spectralPrefix != p) suchenUndErsetzen_(line, p, spectralPrefix.c_str(), 0);
    const std::vector<std::string> tokens = unterscheideZiffernWorte_(line);
    for (const std::string& token : tokens) {
        if (isKnownName(token)) continue;
        // Just before the block's NUMBER_OF_FIELDS line, or right after the identifier line; never
        // below the line being declared.
        int at = std::max(numberOfFieldsLine, 1);
        at = std::max(0, std::min(at, index));
        insertLine(lines, size_t(at), "KEYWORD \"" + token + "\"");
        ++index;
        if (numberOfFieldsLine >= at) ++numberOfFieldsLine;
        logEintrag_("new key word added " + token, index, "", "");
    }
    quoteWords = savedQuoting;
    return int(tokens.size());
}

// Only the part before "#" is quoted, and only behind its first word, the keyword: CREATED 2004 #
// x becomes CREATED "2004" # x.
void CgatsFilter::quoteKeywordValue(std::string& line)
{
    std::string head = beforeHash(line);
    const std::string rest = line.substr(head.size());
    const size_t word = head.find_first_of(cgats_alnum_);
    size_t from = word == npos ? head.size() : head.find_first_of(leer_zeichen_, word);
    if (from == npos) from = head.size();
    setzeWortInAnfuehrungszeichen_(head, from);
    line = head + rest;
}

// Edits one header line according to its class and returns how many lines were added, so that the
// caller can step over them. Only class 3 adds lines.
int CgatsFilter::editZeile_(CgatsLineList& edited, int index, int lineClass, bool)
{
    if (index < 0 || size_t(index) >= edited.size()) return 0;
    switch (lineClass) {
    case 4:
    case 6:
    case 7: {
        std::string& line = edited[size_t(index)];
        // Empty lines and lines that are already comments stay unchanged.
        if (!line.empty() && line[0] != '#') line.insert(0, "# ");
        return 0;
    }
    case 2: quoteKeywordValue(edited[size_t(index)]); return 0;
    case 1: {
        std::string& line = edited[size_t(index)];
        // Quoting comes first, so that the name can be read between the first and the last quote
        // even if it was delivered bare.
        quoteKeywordValue(line);
        const size_t first = line.find('"');
        const size_t last = line.rfind('"');
        if (first == npos || last <= first) return 0;
        const std::string name = line.substr(first + 1, last - first - 1);
        // An empty name would "contain" every field name and hide every later declaration.
        if (!name.empty() && !isKnownName(name)) {
            addKnownName(name);
            logEintrag_("new key word found: " + name, index, line, "");
        }
        return 0;
    }
    case 3: {
        // Logged before any edit, to keep the line as it was delivered. The entry is reached by
        // its position further down, because sucheInDATA_FORMAT_ may add entries in between.
        const int entry = logEintrag_("DATA_FORMAT block inserted", index, edited[size_t(index)], "");
        std::string head = beforeHash(edited[size_t(index)]);
        const std::string rest = edited[size_t(index)].substr(head.size());
        renameLetterField(head, 'C', "CMYK_C");
        renameLetterField(head, 'M', "CMYK_M");
        renameLetterField(head, 'Y', "CMYK_Y");
        renameLetterField(head, 'O', "RGB_R");
        renameLetterField(head, 'G', "RGB_G");
        renameLetterField(head, 'B', "D_BLUE");
        renameLetterField(head, 'K', "CMYK_K");
        int at = index;
        const int fields = sucheInDATA_FORMAT_(head, at);
        // at has moved down by one for each KEYWORD line inserted above, and now marks the place
        // of the field names.
        edited[size_t(at)] = head + rest;
        const std::string countLine = "NUMBER_OF_FIELDS " + std::to_string(fields);
        // The count line and BEGIN_DATA_FORMAT push the names to at + 2, so the end line belongs
        // at at + 3.
        insertLine(edited, size_t(at), countLine);
        insertLine(edited, size_t(at) + 1, "BEGIN_DATA_FORMAT");
        insertLine(edited, size_t(at) + 3, "END_DATA_FORMAT");
        auto& after = log[size_t(entry)].after;
        after.push_back(countLine);
        after.push_back("BEGIN_DATA_FORMAT");
        after.push_back("END_DATA_FORMAT");
        // Added to the caller's index, this gives the END_DATA_FORMAT line, so the new block is
        // not walked through again.
        return (at - index) + 3;
    }
    default: return 0;
    }
}

// Compares the count written in a line with the one found, and replaces the line up to its "#"
// when they differ. A missing or unreadable number counts as 0.
void CgatsFilter::correctCount(int lineIndex, int count, const char* message, const std::string& countLine)
{
    if (lineIndex < 0 || size_t(lineIndex) >= lines.size()) return;
    std::string& line = lines[size_t(lineIndex)];
    std::string head = beforeHash(line);
    // Taken before the split, which may change the length of head when words are quoted.
    const size_t headLength = head.size();
    const std::vector<std::string> tokens = unterscheideZiffernWorte_(head);
    int found = 0;
    if (tokens.size() >= 2) {
        const double v = std::strtod(tokens[1].c_str(), nullptr);
        // Truncated; out-of-range values would be undefined as int.
        found = std::isfinite(v) ? int(std::max(-2147483648.0, std::min(2147483647.0, v))) : 0;
    }
    if (found == count) return;
    const std::string old = line;
    line.replace(0, headLength, countLine);
    logEintrag_(std::string(message) + std::to_string(found) + " <-> " + std::to_string(count), lineIndex, old, line);
}

std::string CgatsFilter::cgats_korrigieren_()
{
    output = input;
    // The pairs must go first: replacing single carriage returns first would turn each CR LF into
    // two line feeds and add an empty line after every line.
    if (suchenErsetzen(output, "\r\n", "\n", 0) > 0) logEintrag_("LF CR substituted", -1, "", "");
    if (suchenErsetzen(output, "\r", "\n", 0) > 0) logEintrag_("CR substituted", -1, "", "");

    // Applied as plain, case-sensitive text over the whole file, so Yxy_y and Yxy_Y get different
    // names. The three added underscores bring the four-letter names to 7 characters, a length the
    // first-line test below accepts.
    static const char* const renames[][2] = {
        {"SampleID", "SAMPLE_ID"}, {"Sample_ID", "SAMPLE_ID"}, {"SampleName", "SAMPLE_NAME"},
        {"Sample_Name", "SAMPLE_NAME"}, {"Yxy_x", "XYY_X"}, {"Yxy_y", "XYY_Y"}, {"Yxy_Y", "XYY_CAPY"},
        {"Lab_L", "LAB_L"}, {"Lab_a", "LAB_A"}, {"Lab_b", "LAB_B"}, {"CBTD", "CBTD___"}, {"CBPR", "CBPR___"},
        {"CBTA", "CBTA___"}, {"CBRO", "CBRO___"},
        // The old date becomes a comment behind an empty CREATED value.
        {"Date:", "CREATED \"\" #"},
    };
    for (const auto& r : renames) suchenUndErsetzen_(output, r[0], r[1], 0);

    lines = CgatsLineList(zeilenNachVector(output));
    numberOfFieldsLine = -1;

    bool inFormat = false, inData = false;
    int setsLine = -1, formatBeginLine = -1, dataBeginLine = -1;
    int fieldCount = 0, setCount = 0;
    bool blockHasNoFieldsLine = false, blockHasNoSetsLine = false;

    // The size is read anew in each round because the body inserts lines.
    for (int i = 0; i < int(lines.size()); ++i) {
        // The tests below look only at the text before "#", so a keyword inside a comment does not
        // open or close a block.
        std::string n = beforeHash(lines[size_t(i)]);
        bool blockEnd = false;

        if (sucheWort(n, "NUMBER_OF_FIELDS", 0) >= 0) numberOfFieldsLine = i;
        if (sucheWort(n, "NUMBER_OF_SETS", 0) >= 0) setsLine = i;

        // Comes before the test for BEGIN_DATA, so that line itself is not counted as a sample.
        // Lines without a word character are not counted either.
        if (inData && sucheWort(n, "END_DATA", 0) < 0) {
            if (suchenUndErsetzen_(n, ",", ".", 0) > 0) lines[size_t(i)].replace(0, n.size(), n);
            if (hasAny(n, cgats_alnum_)) {
                sections.back().dataLines.push_back(lines[size_t(i)]);
                sections.back().setCount = ++setCount;
            }
        }

        if (inFormat && sucheWort(n, "END_DATA_FORMAT", 0) < 0) {
            const std::string rest = lines[size_t(i)].substr(n.size());
            lines[size_t(i)] = rest;
            std::string declared = n;
            // i is passed by reference and rises with each KEYWORD line inserted, so the next
            // statement still writes to the same format line. The names may be spread over several
            // lines, hence the sum.
            fieldCount += sucheInDATA_FORMAT_(declared, i);
            lines[size_t(i)] = declared + rest;
            sections.back().formatLines.push_back(lines[size_t(i)]);
            sections.back().fieldCount = fieldCount;
        }

        if (sucheWort(n, "BEGIN_DATA_FORMAT", 0) >= 0) {
            Messung& section = sections.back();
            // A new format block opens while the section has fewer data lines than format lines,
            // for example one format line and no data yet: the earlier format lines are dropped
            // from the section.
            if (section.dataLines.size() < section.formatLines.size()) {
                logEintrag_("more field blocks than date blocks: erase", formatBeginLine, "", "");
                section.formatLines.clear();
            }
            inFormat = true;
            // Decided at the start of the block. The line number goes back to -1 at each
            // END_DATA_FORMAT, so the count line of one block does not serve the next.
            blockHasNoFieldsLine = numberOfFieldsLine < 0;
            formatBeginLine = i;
        }

        if (sucheWort(n, "END_DATA_FORMAT", 0) >= 0) {
            const std::string countLine = "NUMBER_OF_FIELDS " + std::to_string(fieldCount);
            sections.back().fieldCount = fieldCount;
            if (inFormat && blockHasNoFieldsLine) {
                insertLine(lines, size_t(formatBeginLine), countLine);
                // The insertion pushed the end line down by one; without this step the next round
                // would meet it a second time.
                ++i;
                logEintrag_("missing NUMBER_OF_FIELDS inserted", formatBeginLine, "", countLine);
            } else if (numberOfFieldsLine >= 0) {
                correctCount(numberOfFieldsLine, fieldCount, "NUMBER_OF_FIELDS is differing: found, calculated ", countLine);
            }
            numberOfFieldsLine = -1;
            fieldCount = 0;
            inFormat = false;
            blockEnd = true;
        }

        if (sucheWort(n, "BEGIN_DATA", 0) >= 0) {
            if (inData) logEintrag_("oops zwei mal BEGIN_DATA  Zeile", i, "", "");
            inData = true;
            blockHasNoSetsLine = setsLine < 0;
            dataBeginLine = i;
        }

        if (sucheWort(n, "END_DATA", 0) >= 0) {
            const std::string countLine = "NUMBER_OF_SETS " + std::to_string(setCount);
            sections.back().setCount = setCount;
            if (inData && blockHasNoSetsLine) {
                insertLine(lines, size_t(dataBeginLine), countLine);
                ++i;
                logEintrag_("missing NUMBER_OF_SETS inserted", dataBeginLine, "", countLine);
            } else if (setsLine >= 0) {
                correctCount(setsLine, setCount, "NUMBER_OF_SETS is differing: found, calculated ", countLine);
            }
            // Called once the count is stored, because it may open a new section; header lines
            // that follow go there.
            neuerAbschnitt_();
            setsLine = -1;
            setCount = 0;
            inData = false;
            blockEnd = true;
        }

        if (i != 0 && (blockEnd || inFormat || inData)) {
            // The BEGIN_DATA line is left out, as its keyword would otherwise be put in quotes
            // like a sample name.
            if (inData && !inFormat && i != dataBeginLine && rewriteDataLines == 1) {
                std::string head = beforeHash(lines[size_t(i)]);
                const std::string rest = lines[size_t(i)].substr(head.size());
                unterscheideZiffernWorte_(head);
                lines[size_t(i)] = head + rest;
            }
        } else if (i != 0) {
            const int lineClass = sucheSchluesselwort_(n);
            if (lineClass != 0) {
                const int inserted = editZeile_(lines, i, lineClass, false);
                // Classes 6 and 7 are commented out as well, but not kept among the header lines
                // of the section.
                if (lineClass >= 1 && lineClass <= 4)
                    for (int k = i; k <= i + inserted && size_t(k) < lines.size(); ++k)
                        sections.back().headerLines.push_back(lines[size_t(k)]);
                // Skips the lines just inserted, which are complete already.
                i += inserted;
            }
        } else {
            // The first line: an identifier of 7 or 14 characters standing alone stays; anything
            // else is commented out below a new identifier line.
            size_t wordLength = 0;
            const size_t word = n.find_first_of(cgats_alnum_);
            if (word != npos) {
                const size_t wordEnd = n.find_first_not_of(cgats_alnum_, word);
                wordLength = (wordEnd == npos ? n.size() : wordEnd) - word;
            }
            const bool savedQuoting = quoteWords;
            quoteWords = false;
            const size_t tokenCount = unterscheideZiffernWorte_(lines[0]).size();
            quoteWords = savedQuoting;
            // The class test is needed because keywords can have the right length too: KEYWORD and
            // CREATED have 7 characters and NUMBER_OF_SETS has 14, but none of them is of class 4.
            if (!((wordLength == 7 || wordLength == 14) && tokenCount <= 1 && sucheSchluesselwort_(n) == 4)) {
                editZeile_(lines, 0, 4, false);
                insertLine(lines, 0, identifier);
                logEintrag_("header inserted", 0, "", identifier);
                ++i;
            }
            sections.back().headerLines.push_back(lines[0]);
            if (!comment.empty()) {
                insertLine(lines, 1, comment);
                // The comment takes the place right below the identifier and is stepped over like
                // the new identifier line.
                ++i;
            }
        }
    }

    output = lines.joined();
    return output;
}

std::string cgats_max_korrigieren(const char* text, unsigned long length)
{
    CgatsFilter filter;
    filter.identifier = "IS12642";
    // Goes into the list as a single entry although it holds line feeds. The loop steps over it,
    // so each of its lines has to bring its own "#".
    filter.comment = "# hier kommt ein langer Kommentar.. \n# ... bis hier\n";
    filter.lade(text, length);
    filter.quoteWords = true;
    filter.spectralPrefix = "R_";
    filter.rewriteDataLines = 1;
    return filter.cgats_korrigieren_();
}

std::string cgats_korrigieren(const char* text, unsigned long length)
{
    CgatsFilter filter;
    // Sample lines are not split and rewritten here, but their decimal commas still become dots,
    // since the main loop does that for every data line.
    filter.rewriteDataLines = 0;
    filter.lade(text, length);
    return filter.cgats_korrigieren_();
}
