// CGATS texts arrive in every state of repair. Every truncation and a fixed set of byte
// mutations of a few realistic texts must parse (or fail) without hanging or reading out of
// bounds; under the sanitiser builds this doubles as a cheap fuzz run. Deterministic and fast.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdint>
#include <string>
#include <vector>

#include "CgatsFilter.h"
#include "CgatsTestSupport.h"
#include "ISO12642_Parser.h"
#include "QuellmarkeFile_Parser.h"

namespace {

// The first text has a declared keyword, a decimal comma and a quoted sample name with a blank.
// The second adds a spectrum block and linearization lines. The third uses CR LF and tabs and has
// a column line without BEGIN_DATA_FORMAT or BEGIN_DATA.
const char* const kSeeds[] = {
    "CGATS.17\nORIGINATOR \"x\"\nDESCRIPTOR \"d\"\nCREATED \"c\"\nKEYWORD \"MY\"\nMY \"1\"\n"
    "NUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
    "NUMBER_OF_SETS 3\nBEGIN_DATA\nA1 50.1 2 3\nA2 60,5 -4 5\n\"A 3\" 1 2 3\nEND_DATA\n",
    "Quellmarke brivo lux Reference File\nBEGIN_SPECTRUM\nSPECTRUM_START 380\nSPECTRUM_END 730\n"
    "SPECTRUM_INC 10\nEND_SPECTRUM\nLINEARIZATION:\nCYAN: 1 2 3 4 5 6 7 8 9 10\n"
    "RELATIVE_PATCH_POSITIONS_TR_YF \"0.1 0.2\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID R_380 R_390\nEND_DATA_FORMAT\n"
    "BEGIN_DATA\n1 0.5 0.6\n2 0.7 0.8\nEND_DATA\n",
    "IT8.7/2\r\nOriginator: someone\r\nDate: 12.3.2001\r\nSampleID\tLab_L\tLab_a\tLab_b\tFOO\r\n"
    "A1\t12,5\t3\t4\tx\r\nA2\t13,5\t3\t4\ty\r\nEND_DATA\r\n",
};

// A linear congruential generator whose unsigned arithmetic wraps at 2^32 by definition, so the
// sequence is the same on each platform. The low 8 bits are dropped because they repeat quickly:
// the lowest two alone would cycle every four calls and make the % 4 choices below predictable.
uint32_t nextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Runs one text through both parsers, then through the filter and the second parser again. Success
// and failure are equally acceptable. A failed ASSERT leaves only this function, so the caller
// goes on with the next text.
void exercise(const QByteArray& text)
{
    {
        CgatsParse<ISO12642_Parser> p(text);
        const int r = p.run();
        ASSERT_TRUE(r == 0 || r == -1);
    }
    {
        CgatsParse<QuellmarkeFile_Parser> p(text);
        const int r = p.run();
        ASSERT_TRUE(r == 0 || r == -1);
        if (r == 0) {
            // What the data block promised is there.
            ASSERT_GE(p.parser.numberOfSets, 0);
            // Rows may be reserved ahead while reading, so after a success the table must have
            // been cut to the exact count. The check for a negative count comes first, as the cast
            // would turn -1 into a huge number.
            ASSERT_EQ(static_cast<size_t>(p.parser.numberOfSets), p.parser.rows.size());
        }
    }
    // The length is passed along because mutations can put NUL bytes into the text, where a search
    // for the terminator would stop early.
    const std::string repaired = cgats_max_korrigieren(text.constData(), static_cast<unsigned long>(text.size()));
    CgatsParse<QuellmarkeFile_Parser> p(QByteArray::fromStdString(repaired));
    const int r = p.run();
    ASSERT_TRUE(r == 0 || r == -1);
}

} // namespace

TEST(CgatsRobustness, TruncatedAndMutatedTexts)
{
    // The handler is global to the process, so the previous one is put back at the end of the
    // test.
    const QtMessageHandler previous = qInstallMessageHandler(silentMessages);
    // One state runs through all seeds and rounds, so changing a seed text or the number of rounds
    // also changes the mutations that come after it.
    uint32_t state = 12345;
    // The NUL written at the end is one of the choices: sizeof also counts the terminator the
    // compiler adds, and the - 1 below leaves out only that one.
    static const char kInteresting[] = "\"#\n\r\t ,.-0123456789_:\xff\xe4\0";
    for (const char* seed : kSeeds) {
        const QByteArray text(seed);
        for (int cut = 0; cut <= text.size(); ++cut) exercise(text.left(cut));
        for (int round = 0; round < 400; ++round) {
            QByteArray m = text;
            const int edits = 1 + int(nextRandom(state) % 4);
            // A removal can empty the text, and the modulo by its size would then divide by zero.
            for (int e = 0; e < edits && !m.isEmpty(); ++e) {
                const int pos = int(nextRandom(state) % uint32_t(m.size()));
                switch (nextRandom(state) % 4) {
                case 0: m[pos] = kInteresting[nextRandom(state) % (sizeof kInteresting - 1)]; break;
                case 1: m.remove(pos, 1 + int(nextRandom(state) % 8)); break;
                // Copies up to 12 bytes from elsewhere in the text, which can duplicate parts of
                // keywords or values; mid() stops at the end of the array.
                case 2: m.insert(pos, m.mid(int(nextRandom(state) % uint32_t(m.size())), 12)); break;
                default: m[pos] = char(nextRandom(state) & 0xFF); break;
                }
            }
            exercise(m);
        }
    }
    qInstallMessageHandler(previous);
}
