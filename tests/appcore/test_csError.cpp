/*
 * Checks a log kept in static state: the log functions append entries, and the tests read them
 * back by index, by count or as the text dump() writes to a stream. That state outlasts a test, so
 * the fixture resets it before each one. Later cases push the log past its entry and text limits
 * and write to it from several threads at once.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "csError.h"

namespace {

std::string dumpToString()
{
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    csError::dump(f);
    // open_memstream sets buf and len only on a flush or close, so the stream is closed before
    // they are read. The caller frees the buffer.
    fclose(f);
    std::string s(buf, len);
    free(buf);
    return s;
}

class csErrorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        csError::reset();
        csError::dumpLevel = 0;
        csError::directOutput = false;
    }
};

TEST_F(csErrorTest, DumpFormatsEntries)
{
    logWarn("csContext", "bad %d", 7);
    EXPECT_EQ(dumpToString(), "W 'csContext' bad 7\n");
}

TEST_F(csErrorTest, DumpLevelFilters)
{
    logDebug("d", "1");
    logInfo("i", "2");
    logWarn("w", "3");
    logError("e", "4");
    logFatal("f", "5");
    // Set after logging, since the level filters what dump() prints and not what is stored.
    csError::dumpLevel = 3;
    EXPECT_EQ(dumpToString(), "E 'e' 4\nF 'f' 5\n");
}

TEST_F(csErrorTest, EmptyLogAndBadIndices)
{
    EXPECT_EQ(csError::lastEntry(), 0u);
    EXPECT_STREQ(csError::shortText(0), csError::badEntry);
    EXPECT_STREQ(csError::longText(3), csError::badEntry);
    EXPECT_EQ(csError::level(0), csError::debug);
    EXPECT_EQ(dumpToString(), "");
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    csError::printLastEntry(f);
    fclose(f);
    EXPECT_EQ(len, 0u);
    free(buf);
}

TEST_F(csErrorTest, FullLogDropsOldestAndKeepsNewest)
{
    for (unsigned i = 0; i < csError::cMaxEntries; ++i) logInfo("n", "%u", i);
    EXPECT_EQ(csError::entryCount(), csError::cMaxEntries);
    logError("newest", "x");
    EXPECT_EQ(csError::entryCount(), csError::cMaxEntries);
    EXPECT_STREQ(csError::shortText(csError::lastEntry()), "newest");
    EXPECT_EQ(csError::level(csError::lastEntry()), csError::error);
    EXPECT_STREQ(csError::longText(0), "1"); // entry "0" was dropped
}

TEST_F(csErrorTest, TextBudgetDropsOldestEntries)
{
    // Two such texts (80000 characters) fit together; a third would make 120000, so "one" goes.
    const std::string big(40000, 'a');
    logInfo("one", "%s", big.c_str());
    logInfo("two", "%s", big.c_str());
    logInfo("three", "%s", big.c_str()); // does not fit beside both others
    EXPECT_EQ(csError::entryCount(), 2u);
    EXPECT_STREQ(csError::shortText(0), "two");
    EXPECT_STREQ(csError::shortText(1), "three");
    // A text longer than the whole buffer is cut to fit and pushes out the other entries.
    const std::string huge(csError::cBufferSize * 2, 'b');
    logInfo("huge", "%s", huge.c_str());
    EXPECT_EQ(csError::entryCount(), 1u);
    EXPECT_LT(strlen(csError::longText(0)), csError::cBufferSize);
}

TEST_F(csErrorTest, ConcurrentLoggingKeepsEveryEntry)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) logDebug("thread", "%d %d", t, i);
        });
    for (auto& th : threads) th.join();
    // 4 threads of 500 entries; exact only while the log's limits can hold all 2000.
    EXPECT_EQ(csError::entryCount(), 2000u);
}

} // namespace
