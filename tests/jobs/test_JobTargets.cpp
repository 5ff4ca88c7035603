// The targets of a job: adding, finding and removing by name, clone layouts, shots kept per
// chart instance, and the Targets element and "targets" text.
#include <gtest/gtest.h>

#include "JobsTestSupport.h"
#include "vx_jobTargets.h"
#include "vx_targetInfo.h"

namespace {

// Builds an entry that the test hands to a vx_jobTargets and does not delete itself. The
// multiplicity goes straight into the field, so values such as 0 or -3 reach cloneTargets as
// given.
vx_targetInfo* target(const QString& name, int multiplicity = 1)
{
    auto* t = new vx_targetInfo();
    t->mName = t->mModel = name;
    t->mTargetMultiplicity = multiplicity;
    return t;
}

// Reads every targetdescription below root, as the job file reader does.
void readTargets(const QDomElement& root, vx_jobTargets& targets)
{
    // The search covers every depth below root and keeps document order, which decides which of
    // two descriptions of one name comes later.
    const QDomNodeList descriptions = root.elementsByTagName("targetdescription");
    for (int i = 0; i < descriptions.size(); ++i) {
        auto* t = new vx_targetInfo();
        // The entry is filled before it is handed over, because setTargetInfo replaces by name and
        // needs the name in place.
        t->readFromXML(descriptions.at(i).toElement());
        targets.setTargetInfo(t);
    }
}

} // namespace

// A chart gets its multiplicity held to 1 through 100 as its number of instances, and dual doubles
// that number. The first instance is the target itself and the rest are clones, which layout marks
// with "+".
TEST(JobTargets, CloneLayouts)
{
    struct Case
    {
        int multiplicityA, multiplicityB;
        bool dual;
        QString expected;
    };
    // For example, multiplicity 2 with dual gives 2 * 2 = 4 entries, "A A+ A+ A+". 0 and -3 count
    // as 1. 2000000000 is cut to 100 before the doubling, so dual gives 200 entries, B and 199
    // clones; doubling first would overflow an int.
    const Case cases[] = {
        {2, 1, false, "A A+ B"},
        {2, 1, true, "A A+ A+ A+ B B+"},
        {1, 1, true, "A A+ B B+"},
        {1, 1, false, "A B"},
        {0, -3, false, "A B"},
        {0, -3, true, "A A+ B B+"},
        {3, 2, false, "A A+ A+ B B+"},
        {1, 2000000000, false, "A B" + QString(" B+").repeated(99)},
        {1, 2000000000, true, "A A+ B" + QString(" B+").repeated(199)},
    };
    for (const Case& c : cases) {
        vx_jobTargets targets;
        targets.setTargetInfo(target("A", c.multiplicityA));
        targets.setTargetInfo(target("B", c.multiplicityB));
        targets.cloneTargets(c.dual);
        EXPECT_EQ(layout(targets), c.expected);
        // Clones are copies of their target.
        for (const vx_targetInfo* t : targets.mTargetInfos)
            EXPECT_EQ(t->mTargetMultiplicity, t->mName == "A" ? c.multiplicityA : c.multiplicityB);
        // Cloning again with nothing changed gives the same layout.
        targets.cloneTargets(c.dual);
        // Clones carry their target's multiplicity, so a second pass that cloned them too would
        // make the list grow: A with multiplicity 2 would end with four entries instead of two.
        EXPECT_EQ(layout(targets), c.expected);
    }
}

TEST(JobTargets, UncloneKeepsTheOriginalObjects)
{
    vx_jobTargets targets;
    vx_targetInfo* a = target("A", 2);
    vx_targetInfo* b = target("B");
    targets.setTargetInfo(a);
    targets.setTargetInfo(b);
    targets.cloneTargets(false);
    ASSERT_EQ(layout(targets), "A A+ B");
    targets.uncloneTargets();
    ASSERT_EQ(targets.mTargetInfos.size(), 2);
    // Compares pointers, not names: a caller's pointer to an original must survive cloning and
    // uncloning, and a copy of the same name would not do.
    EXPECT_EQ(targets.mTargetInfos[0], a);
    EXPECT_EQ(targets.mTargetInfos[1], b);
}

// Shots belong to a chart name and an instance number, not to a position in the list, so they have
// to follow their instance whenever cloning lays the list out anew.
TEST(JobTargets, ShotsStayWithTheirChartAndInstance)
{
    vx_jobTargets targets;
    targets.setTargetInfo(target("A"));
    targets.setTargetInfo(target("B", 2));
    targets.cloneTargets(false);
    ASSERT_EQ(layout(targets), "A B B+");
    targets.mTargetInfos[0]->addShot("a1");
    targets.mTargetInfos[1]->addShot("b1");
    targets.mTargetInfos[2]->addShot("b2");

    // Nothing changed here, but "b2" is held by the clone alone, so a rebuild that copied B afresh
    // would lose it or give the clone "b1".
    targets.cloneTargets(false);
    EXPECT_EQ(targets.mTargetInfos[0]->mShots, QStringList{"a1"});
    EXPECT_EQ(targets.mTargetInfos[1]->mShots, QStringList{"b1"});
    EXPECT_EQ(targets.mTargetInfos[2]->mShots, QStringList{"b2"});

    // The earlier chart gains an instance: B's shots move with B.
    for (vx_targetInfo* t : targets.getTargetInfos("A"))
        t->mTargetMultiplicity = 2;
    // B moves from index 1 to 2 and its clone from 2 to 3. Keeping shots by index would hand "b1"
    // to the new A+.
    targets.cloneTargets(false);
    ASSERT_EQ(layout(targets), "A A+ B B+");
    EXPECT_EQ(targets.mTargetInfos[0]->mShots, QStringList{"a1"});
    // A new instance starts without shots; it does not inherit "a1" from the target it is copied
    // from.
    EXPECT_TRUE(targets.mTargetInfos[1]->mShots.isEmpty());
    EXPECT_EQ(targets.mTargetInfos[2]->mShots, QStringList{"b1"});
    EXPECT_EQ(targets.mTargetInfos[3]->mShots, QStringList{"b2"});

    // And loses it again.
    for (vx_targetInfo* t : targets.getTargetInfos("A"))
        t->mTargetMultiplicity = 1;
    targets.cloneTargets(false);
    ASSERT_EQ(layout(targets), "A B B+");
    EXPECT_EQ(targets.mTargetInfos[1]->mShots, QStringList{"b1"});
    EXPECT_EQ(targets.mTargetInfos[2]->mShots, QStringList{"b2"});
}

TEST(JobTargets, AddFindAndRemoveByName)
{
    vx_jobTargets targets;
    vx_targetInfo* a = target("A", 2);
    targets.setTargetInfo(a);
    targets.setTargetInfo(target("B"));
    targets.cloneTargets(false);
    ASSERT_EQ(layout(targets), "A A+ B");

    // Two entries are named "A"; the lookup by name gives the original, not its clone.
    EXPECT_EQ(targets.getTargetInfo("A"), a);
    // Names are compared with case, and a name not in the list gives nullptr.
    EXPECT_EQ(targets.getTargetInfo("a"), nullptr);
    EXPECT_EQ(targets.getTargetInfos("A").size(), 2);
    EXPECT_TRUE(targets.getTargetInfos("C").isEmpty());

    // The same object again, or an instance the list holds, changes nothing.
    targets.setTargetInfo(a);
    // Entry 1 is the clone A+, which bears the name "A". Were it treated as a new target of that
    // name, the chart would be replaced by one of its own instances.
    targets.setTargetInfo(targets.mTargetInfos[1]);
    targets.setTargetInfo(nullptr);
    EXPECT_EQ(layout(targets), "A A+ B");

    // A new target of an existing name replaces the chart and its clones, at the end.
    vx_targetInfo* newA = target("A");
    // Both A and A+ go and the new one is appended, so "A A+ B" becomes "B A". The pointer a is
    // not used after this.
    targets.setTargetInfo(newA);
    EXPECT_EQ(layout(targets), "B A");
    EXPECT_EQ(targets.getTargetInfo("A"), newA);

    // The list holds two entries, so 5 and -1 are both out of range and must leave it alone.
    targets.removeTargetInfo(5);
    targets.removeTargetInfo(-1);
    EXPECT_EQ(layout(targets), "B A");
    targets.removeTargetInfo(0);
    EXPECT_EQ(layout(targets), "A");
    targets.removeTargetInfo("none");
    targets.removeTargetInfo("A");
    EXPECT_EQ(layout(targets), "");
}

TEST(JobTargets, TextsOfAnEmptyList)
{
    const vx_jobTargets targets;
    // Index 0 names no entry in an empty list, yet the element is still written, with its opening
    // and closing tags.
    EXPECT_EQ(targets.makeUIXMLString(0), "<targets>\n</targets>\n");
    EXPECT_EQ(targets.makeExportXMLString(true), "\t<Targets>\n\t</Targets>\n");
}

TEST(JobTargets, ElementWritesNoClonesAndTheTextListsThem)
{
    vx_jobTargets targets;
    // The ampersand in the name checks that both texts escape it and that reading gives it back.
    targets.setTargetInfo(target("A & 1", 2));
    targets.setTargetInfo(target("B"));
    targets.cloneTargets(false);
    const vx_targetInfo& a = *targets.mTargetInfos[0];
    const vx_targetInfo& clone = *targets.mTargetInfos[1];
    const vx_targetInfo& b = *targets.mTargetInfos[2];
    ASSERT_TRUE(clone.mIsClone);

    const QString element = targets.makeExportXMLString(false);
    // The clone is left out, but the multiplicity of 2 is written, which is enough for
    // cloneTargets to make it again after reading.
    EXPECT_EQ(element, "\t<Targets>\n" + a.makeExportXMLString(false) + b.makeExportXMLString(false) + "\t</Targets>\n");
    EXPECT_EQ(element.count("<targetdescription>"), 2);
    EXPECT_TRUE(element.contains("<targetMultiplicity>2</targetMultiplicity>"));

    const QString ui = targets.makeUIXMLString(1);
    // Entry 1, the clone, is the current one, so only its call has true as second argument; the
    // third is the entry's position.
    EXPECT_EQ(ui, "<targets>\n" + a.makeUIXMLString(true, false, 0, false) + clone.makeUIXMLString(true, true, 1, false)
                      + b.makeUIXMLString(true, false, 2, false) + "</targets>\n");

    // Read back as the job file reader does: the clones come back from the multiplicity.
    QDomDocument d;
    const QDomElement root = parsedRoot(element, d);
    vx_jobTargets back;
    readTargets(root, back);
    back.cloneTargets(false);
    EXPECT_EQ(layout(back), "A & 1 A & 1+ B");

    // Skipping leaves the test at once, so the checks that need no tool come before this.
    if (!haveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(runXmllint(element, {"--noout"}), 0);
    EXPECT_EQ(runXmllint(ui, {"--noout"}), 0);
    EXPECT_EQ(xmllintText(ui, "/targets/target[@current='true']/isClone"), "true");
    // XPath counts from 1, so target[1] is list entry 0.
    EXPECT_EQ(xmllintText(ui, "/targets/target[1]/name"), "A & 1");
    EXPECT_EQ(xmllintText(element, "/Targets/targetdescription[1]//name"), "A & 1");
}

// Both entries are named "A", so the second replaces the first as any new target of an existing
// name does, and the rows tell which one stayed.
TEST(JobTargets, TheLaterOfTwoDescriptionsOfOneNameStays)
{
    QDomDocument d;
    const QDomElement root = parsedRoot("<Targets><targetdescription><name>A</name><rows>1</rows></targetdescription>"
                                        "<targetdescription><name>A</name><rows>2</rows></targetdescription></Targets>",
                                        d);
    vx_jobTargets targets;
    readTargets(root, targets);
    ASSERT_EQ(targets.mTargetInfos.size(), 1);
    EXPECT_EQ(targets.mTargetInfos[0]->mRows, 2);
}

// Handing several targets over at once ends as handing them over one by one does.
TEST(JobTargets, SeveralAtOnceAsOneByOne)
{
    const struct
    {
        QStringList held, given;
    } cases[] = {
        {{}, {"A", "B", "A", "C"}},
        {{"A", "B"}, {"B", "C"}},
        {{"A"}, {"A", "A", "A"}},
        {{"X", "Y"}, {}},
    };
    // In the first case A0 and B1 are added, A2 replaces A0 at the end and C3 follows, so both
    // lists must read "B1 A2 C3".
    for (const auto& c : cases) {
        vx_jobTargets one, all;
        QList<vx_targetInfo*> given;
        for (const QString& name : c.held) {
            one.setTargetInfo(target(name));
            all.setTargetInfo(target(name));
        }
        for (int i = 0; i < c.given.size(); ++i) {
            // Each list gets an object of its own, since the two must not share an entry.
            vx_targetInfo* a = target(c.given[i]);
            vx_targetInfo* b = target(c.given[i]);
            // The rows hold the index within given, which tells apart targets of the same name.
            a->mRows = b->mRows = i;
            one.setTargetInfo(a);
            given.append(b);
        }
        // Only the batch gets a null, so it must be skipped for the lists to match; in the last
        // case it is all that is handed over.
        given.append(nullptr);
        all.setTargetInfos(given);
        QStringList a, b;
        for (const vx_targetInfo* t : one.mTargetInfos)
            a << t->mName + QString::number(t->mRows);
        for (const vx_targetInfo* t : all.mTargetInfos)
            b << t->mName + QString::number(t->mRows);
        EXPECT_EQ(b, a) << c.given.join(',').toStdString();
    }
}

// Clones stop at kMaxAllInstances entries; every target keeps its own place.
TEST(JobTargets, ClonesStopAtTheListsLimit)
{
    // 30 targets of 100 instances, doubled by dual, ask for 6000 entries, more than the list may
    // hold.
    vx_jobTargets targets;
    QList<vx_targetInfo*> many;
    for (int i = 0; i < 30; ++i)
        many.append(target(QString("T%1").arg(i), 100));
    targets.setTargetInfos(many);
    targets.cloneTargets(true);
    EXPECT_EQ(targets.mTargetInfos.size(), vx_jobTargets::kMaxAllInstances);
    int originals = 0;
    for (const vx_targetInfo* t : targets.mTargetInfos)
        originals += t->mIsClone ? 0 : 1;
    // The originals count towards the limit, so room for all 30 has to be kept before clones are
    // added; otherwise the clones of the first charts would push out the last targets.
    EXPECT_EQ(originals, 30);
    // Clones still follow directly after their own target when the list is cut short.
    EXPECT_EQ(layout(targets).left(8), "T0 T0+ T");
}
