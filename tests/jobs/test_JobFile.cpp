// The job file: the exact text, independent reading with xmllint, the round trip into a new job,
// every stop of the reader with its debug line, names from file names and the read status.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "JobsTestSupport.h"
#include "vx_Job.h"

namespace {

// Every test gets a fresh directory from its fixture, removed with it, so tests can reuse names
// such as j.xml without meeting each other's files.
class JobFile : public ::testing::Test
{
protected:
    // The result goes straight into readFromXML, so it is the path of the written file. The bytes
    // are stored as given; callers with a QString encode it as UTF-8 first, to match the XML
    // declaration.
    QString write(const QString& name, const QByteArray& text)
    {
        return vxWriteFile(dir.path() + "/" + name, text);
    }
    QTemporaryDir dir;
};

// A job with two targets (one of multiplicity 2), expert settings and names with markup.
void fill(vx_Job& job)
{
    // This name does not last: the read below renames the job after its file, to "j". Tests that
    // need the marked-up name set it again after fill.
    job.setHumandReadableJobName("Studio & <Co>");
    // The directory and its file are gone when fill returns; what counts afterwards is what the
    // job took from the file.
    QTemporaryDir d;
    const QString path = d.path() + "/j.xml";
    vxWriteFile(path, "<Job><Job_ID>id &amp; 1</Job_ID><Job_HumanReadable>x</Job_HumanReadable></Job>");
    job.readFromXML(path);  // the only way in for the ID
    // The setters follow the read, so nothing the read does to these values can undo them.
    job.setExpertSetName("Set > A");
    job.setC1InsteadOfDCP(true);
    job.expertSettings()->valueChanged("cameraIlluminant", "D65 + Std. Illuminant A", false);
    // The fields are filled in before setTargetInfo, so the result does not depend on what the
    // list does with the object. It is not deleted here.
    vx_targetInfo* a = makeTarget("Chart & One", 2);
    a->mTargetVendor = "V<1>";
    a->mReferenceData = referenceData(4);
    a->mTargetDefinition = "NUMBER_OF_FIELDS 2\n";
    a->mRows = 1;
    a->mColumns = 2;
    a->mPatches = 2;
    job.mTargets.setTargetInfo(a);
    job.mTargets.setTargetInfo(makeTarget("Two"));
    // Clones are made here on purpose: the export tests can then show that the file holds the two
    // originals and nothing of the copies.
    job.checkCloneTargets();
}

// The expected text from the XML declaration to the last simple field. Callers pass name, id and
// set already escaped, and append the settings, the optional job info, the targets and the closing
// Job tag, since the element is left open here. The order of the lines is part of what is tested.
QString fixedLines(const QString& name, const char* disabled, const QString& id, const QString& set, const char* c1)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Job>\n")
        + "\t<Job_HumanReadable>" + name + "</Job_HumanReadable>\n"
        + "\t<Job_InitiallyDisabled>" + disabled + "</Job_InitiallyDisabled>\n"
        + "\t<Job_ID>" + id + "</Job_ID>\n"
        + "\t<Job_ExpertSetName>" + set + "</Job_ExpertSetName>\n"
        + "\t<Job_IsC1InsteadOfDCP>" + c1 + "</Job_IsC1InsteadOfDCP>\n";
}

} // namespace

// Compares the whole text, so an extra tab, a changed order or a new element fails. The new job
// shows the smallest form: empty fields, an empty Targets element and no job info.
TEST_F(JobFile, ExactTextWithAndWithoutJobInfo)
{
    vx_Job job("", "");
    EXPECT_EQ(job.makeExportXMLString(), fixedLines("", "false", "", "", "false")
                                             + job.expertSettings()->makeExportXMLString()
                                             + "\t<Targets>\n\t</Targets>\n</Job>\n");
    fill(job);
    // The settings and target blocks come from the job's own exporters. This test therefore fixes
    // their place and the text around them, not what is inside them.
    const QString body = job.expertSettings()->makeExportXMLString();
    const QString targets = job.mTargets.makeExportXMLString(true);
    EXPECT_EQ(targets.count("<targetdescription>"), 2) << "clones are not written";
    // Needed because the read inside fill left the name at "j"; without it the escaping of & and <
    // in the name would go untested.
    job.setHumandReadableJobName("Studio & <Co>");
    EXPECT_EQ(job.makeExportXMLString(),
              fixedLines("Studio &amp; &lt;Co&gt;", "false", "id &amp; 1", "Set &gt; A", "true") + body + targets
                  + "</Job>\n");
    // One filled field is enough to make the job info appear, and its place is between settings
    // and targets. The assertion after it matters: with an empty block the comparison would pass
    // although no job info was written.
    job.mInfo.mCreator = "Me";
    ASSERT_FALSE(job.mInfo.makeExportXMLString().isEmpty());
    EXPECT_EQ(job.makeExportXMLString(),
              fixedLines("Studio &amp; &lt;Co&gt;", "false", "id &amp; 1", "Set &gt; A", "true") + body
                  + job.mInfo.makeExportXMLString() + targets + "</Job>\n");
}

// A second parser reads the text, so a mistake that the job's writer and reader share, such as a
// wrong escape both accept, still shows. The values are compared unescaped, as a foreign program
// would see them.
TEST_F(JobFile, XmllintReadsTheText)
{
    if (!haveXmllint())
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    vx_Job job("", "");
    fill(job);
    job.setHumandReadableJobName("Studio & <Co>");
    // The umlaut checks that the bytes really are in the encoding the declaration names, and the
    // markup that this block escapes its text too.
    job.mInfo.mCity = "Zürich & <Bern>";
    const QString text = job.makeExportXMLString();
    // With --noout xmllint only parses; exit code 0 means the text is well-formed.
    EXPECT_EQ(runXmllint(text, {"--noout"}), 0);
    EXPECT_EQ(xmllintText(text, "/Job/Job_HumanReadable"), "Studio & <Co>");
    EXPECT_EQ(xmllintText(text, "/Job/Job_ID"), "id & 1");
    EXPECT_EQ(xmllintText(text, "/Job/Job_ExpertSetName"), "Set > A");
    // The count covers originals alone, since fill has also put clones into the list.
    EXPECT_EQ(xmllintText(text, "count(/Job/Targets/targetdescription)"), "2");
    EXPECT_EQ(xmllintText(text, "/Job/JobInfo/InfoCity"), "Zürich & <Bern>");
}

// Writes a filled job, reads it into an empty one and compares field by field, then the whole
// text. The field checks tell which part was lost; the text comparison at the end catches what
// they do not name.
TEST_F(JobFile, WrittenAndReadIntoANewJob)
{
    vx_Job job("", "");
    fill(job);
    job.mInfo.mCompany = "Museum";
    // A lock is changed besides the value set in fill, so the settings compared below are not
    // merely those of a new job.
    job.expertSettings()->lockChanged("cameraIlluminant", true);
    // The file name differs from the name stored inside, which is "j" after fill. That is how the
    // check below can tell which of the two the reader took.
    const QString path = write("Studio & Co.xml", job.makeExportXMLString().toUtf8());

    vx_Job read("", "");
    read.readFromXML(path);
    EXPECT_EQ(read.readStatus(), vx_Job::eReadComplete);
    EXPECT_TRUE(read.readErrorText().isEmpty());
    EXPECT_EQ(read.jobID(), "id & 1");
    EXPECT_EQ(read.humanReadableJobName(), "Studio & Co") << "the file's name";
    EXPECT_EQ(read.mExpertSetName, "Set > A");
    EXPECT_TRUE(read.isC1InsteadOfDCP());
    EXPECT_FALSE(read.initiallyDisabled());
    EXPECT_EQ(read.expertSettings()->makeExportXMLString(), job.expertSettings()->makeExportXMLString());
    EXPECT_EQ(read.mInfo.mCompany, "Museum");
    // Clones are marked with "+". The file held two descriptions, yet the list has six entries:
    // the target of multiplicity 2 stands there once with three clones, the other once with one
    // clone. Each original comes directly before its clones.
    QStringList layout;
    for (const vx_targetInfo* t : read.mTargets.mTargetInfos)
        layout << t->mName + (t->mIsClone ? "+" : "");
    EXPECT_EQ(layout.join(','), "Chart & One,Chart & One+,Chart & One+,Chart & One+,Two,Two+") << "clones re-made";
    // The name is the one expected difference, "Studio & Co" against "j". Once it is levelled, the
    // two exports must agree to the last character.
    read.setHumandReadableJobName(job.humanReadableJobName());
    EXPECT_EQ(read.makeExportXMLString(), job.makeExportXMLString());
}

// Each row is one file read into a new job. Besides status and debug line, a row states which
// fields were already set when the reader stopped, so a change in the order of reading shows here
// as well.
TEST_F(JobFile, ReaderStops)
{
    // The simple fields are complete and stand before the %1. A stop caused by what is put there
    // therefore still leaves the ID "I" and both flags true, while rows that do not use this text
    // expect false.
    const QString full = "<Job><Job_ID>I</Job_ID><Job_HumanReadable>H</Job_HumanReadable>"
                         "<Job_ExpertSetName>S</Job_ExpertSetName><Job_IsC1InsteadOfDCP>true</Job_IsC1InsteadOfDCP>"
                         "<Job_InitiallyDisabled>true</Job_InitiallyDisabled>%1</Job>";
    const QString target = "<Targets><targetdescription><name>T</name></targetdescription></Targets>";
    const QString settings = "<ExpertSettings><ExpertIlluminantCamera>D65 + Std. Illuminant A</ExpertIlluminantCamera></ExpertSettings>";
    // The rows lower.xml and broken.xml log the same line; only the status tells a wrong root
    // element (eReadIncomplete) from text that does not parse (eNotParsed). A missing ID or name
    // stops the read without a line of the reader's own, and before the targets: both rows hold a
    // valid target but expect none.
    struct Case
    {
        const char* file;
        QString text;
        QString debugLine;  // empty: none of the reader's own
        vx_Job::eReadStatus status;
        QString id;
        // One expectation for two flags, the Capture One switch and "initially disabled": the rows
        // set both or neither.
        bool flags;
        int targets;
    } cases[] = {
        {"lower.xml", "<job><Job_ID>I</Job_ID></job>", "vx_Job::readFromXML first Node is not \"Job\", exiting",
         vx_Job::eReadIncomplete, "", false, 0},
        {"broken.xml", "<Job><Job_ID>I</Job_ID>", "vx_Job::readFromXML first Node is not \"Job\", exiting",
         vx_Job::eNotParsed, "", false, 0},
        {"noid.xml", "<Job><Job_ID></Job_ID>" + target + "</Job>", "", vx_Job::eReadIncomplete, "", false, 0},
        {"noname.xml", "<Job><Job_ID>I</Job_ID>" + target + "</Job>", "", vx_Job::eReadIncomplete, "I", false, 0},
        {"twosettings.xml", full.arg(settings + settings + target),
         "vx_Job::readFromXML found multiple ExpertSettings tags ERROR", vx_Job::eReadIncomplete, "I", true, 0},
        {"twoinfo.xml", full.arg("<JobInfo/><JobInfo/>" + target),
         "vx_Job::readFromXML found multiple JobInfo tags ERROR", vx_Job::eReadIncomplete, "I", true, 0},
        {"notargets.xml", full.arg("<Targets></Targets>"),
         "vx_Job::readFromXML something is wrong with the targetdescription tag ERROR", vx_Job::eReadIncomplete, "I",
         true, 0},
        {"complete.xml", full.arg(target), "", vx_Job::eReadComplete, "I", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        vx_Job job("", "");
        job.setHumandReadableJobName("before");
        // Made after the job, so that only what the read logs is captured; it ends with the round,
        // before the next row starts.
        DebugCapture capture;
        job.readFromXML(write(c.file, c.text.toUtf8()));
        // Other classes may log during a read too. Only lines with the reader's name are compared,
        // and against the full list, so a second line fails.
        const QStringList own = capture.lines().filter("vx_Job::readFromXML");
        if (c.debugLine.isEmpty())
            EXPECT_TRUE(own.isEmpty()) << own.join('|').toStdString();
        else
            EXPECT_EQ(own, QStringList{c.debugLine});
        EXPECT_EQ(job.readStatus(), c.status);
        // Ties the text to the status in both directions: a complete read has no error text, any
        // other outcome in this table has one.
        EXPECT_EQ(job.readErrorText().isEmpty(), c.status == vx_Job::eReadComplete);
        EXPECT_EQ(job.jobID(), c.id);
        EXPECT_EQ(job.isC1InsteadOfDCP(), c.flags);
        EXPECT_EQ(job.initiallyDisabled(), c.flags);
        EXPECT_EQ(job.mTargets.mTargetInfos.size(), c.targets);
        // Taking off four characters removes ".xml". The name "before" survives in no row, not
        // even where the text does not parse: the file was opened, and that is enough for
        // renaming.
        EXPECT_EQ(job.humanReadableJobName(), QString(c.file).chopped(4)) << "named after the file";
    }
}

TEST_F(JobFile, ParseErrorIsLoggedWithItsLine)
{
    vx_Job job("", "");
    DebugCapture capture;
    job.readFromXML(write("bad.xml", "<Job>\n<Job_ID>1</Job_ID>\n<oops>\n</Job>\n"));
    EXPECT_EQ(job.readStatus(), vx_Job::eNotParsed);
    EXPECT_TRUE(job.readErrorText().contains("line 4")) << job.readErrorText().toStdString();
    EXPECT_TRUE(capture.lines().join('\n').contains("line 4"));
    EXPECT_EQ(job.humanReadableJobName(), "bad");
}

// The counterpart to the parse error above: when the file cannot be opened at all, the job keeps
// its old name instead of taking the file's.
TEST_F(JobFile, UnopenableFileChangesNothingButThePath)
{
    vx_Job job("", "");
    job.setHumandReadableJobName("kept");
    job.readFromXML(dir.path() + "/missing.xml");
    EXPECT_EQ(job.readStatus(), vx_Job::eCannotOpen);
    EXPECT_FALSE(job.readErrorText().isEmpty());
    EXPECT_EQ(job.humanReadableJobName(), "kept");
}

// Only one suffix is removed, in any case of letters: "x.xml.xml" becomes "x.xml", and a name
// without suffix stays whole. The name stored in the file, "other", is not used in any of the
// cases.
TEST_F(JobFile, NameIsTheFileNameLessItsXmlSuffix)
{
    const QByteArray text = "<Job><Job_ID>I</Job_ID><Job_HumanReadable>other</Job_HumanReadable>"
                            "<targetdescription><name>T</name></targetdescription></Job>";
    const struct
    {
        const char* file;
        const char* name;
    } cases[] = {{"A.B.xml", "A.B"}, {"Upper.XML", "Upper"}, {"plain.xml", "plain"}, {"x.xml.xml", "x.xml"},
                 {"noext", "noext"}};
    for (const auto& c : cases) {
        vx_Job job("", "");
        job.readFromXML(write(c.file, text));
        EXPECT_EQ(job.humanReadableJobName(), c.name) << c.file;
    }
}

// The read does not empty the list first. One target is there before, the file adds two
// descriptions named T, which become one, and one without a name, which is not taken: 1 + 1 = 2
// entries.
TEST_F(JobFile, ReadingAddsToTheJob)
{
    vx_Job job("", "");
    const QString path = write("j.xml", "<Job><Job_ID>I</Job_ID><Job_HumanReadable>H</Job_HumanReadable>"
                                        "<targetdescription><name>T</name><rows>1</rows></targetdescription>"
                                        "<targetdescription><name>T</name><rows>2</rows></targetdescription>"
                                        "<targetdescription><rows>3</rows></targetdescription></Job>");
    job.mTargets.setTargetInfo(makeTarget("Kept"));
    job.readFromXML(path);
    // An assertion rather than an expectation, because the next lines index entries 0 and 1.
    ASSERT_EQ(job.mTargets.mTargetInfos.size(), 2) << "a nameless description is dropped";
    EXPECT_EQ(job.mTargets.mTargetInfos[0]->mName, "Kept");
    EXPECT_EQ(job.mTargets.mTargetInfos[1]->mRows, 2) << "the last of a name wins";
}

// With the order A, B, A, C the first A goes and the second stays where it stood, after B. The
// number is the row count: 2 shows that the later A was kept, and 0 is what B and C have without a
// rows element.
TEST_F(JobFile, TargetsOfOneNameKeepTheLastInItsPlace)
{
    vx_Job job("", "");
    job.readFromXML(write("j.xml", "<Job><Job_ID>I</Job_ID><Job_HumanReadable>H</Job_HumanReadable><Targets>"
                                   "<targetdescription><name>A</name><rows>1</rows></targetdescription>"
                                   "<targetdescription><name>B</name></targetdescription>"
                                   "<targetdescription><name>A</name><rows>2</rows></targetdescription>"
                                   "<targetdescription><name>C</name></targetdescription></Targets></Job>"));
    QStringList layout;
    for (const vx_targetInfo* t : job.mTargets.mTargetInfos)
        layout << t->mName + QString::number(t->mRows);
    EXPECT_EQ(layout.join(','), "B0,A2,C0");
}

// Files left in the jobs folder by hand or by accident, each read in well under a second with a
// status that says what was wrong; none counts as read.
TEST_F(JobFile, HostileFilesEndWithTheirStatus)
{
    // A valid beginning with ID and name, so that the nesting that follows is the only thing to
    // stop the read.
    const QByteArray head = "<Job><Job_ID>I</Job_ID><Job_HumanReadable>H</Job_HumanReadable>";
    // Targets each holding the next, as deep as the nesting limit allows: every target's fields
    // were searched for below it, and the fields of the inner ones counted as repeated.
    QByteArray nestedTargets = head + "<Targets>";
    // Sixty targets inside Job and Targets make 62 levels, and their name and rows elements reach
    // 63. That stays within the 64 levels of the depth message, so this file is refused for
    // targets inside targets and not for its depth.
    for (int i = 0; i < 60; ++i)
        nestedTargets += "<targetdescription><name>T" + QByteArray::number(i) + "</name><rows>1</rows>";
    nestedTargets += QByteArray("</targetdescription>").repeated(60) + "</Targets></Job>";
    // 265 KB of targets each holding one: a file that took 12.6 s and read as complete.
    QByteArray nestedPairs = head + "<Targets>";
    // Whole pairs are appended, so the text stays balanced and passes the size by less than one
    // pair.
    while (nestedPairs.size() < 265 * 1024)
        nestedPairs += "<targetdescription><name>A</name><targetdescription><name>B</name></targetdescription>"
                       "</targetdescription>";
    nestedPairs += "</Targets></Job>";

    struct Case
    {
        const char* what;
        QByteArray text;
        vx_Job::eReadStatus status;
        // Only the start is compared; the rest of the message may change freely.
        QString message;  // start of the read error text
    } cases[] = {
        {"140,000 nested elements (980 KB)",
         head + QByteArray("<a>").repeated(70000) + QByteArray("</a>").repeated(70000) + "</Job>", vx_Job::eTooDeep,
         "line 1: elements nested deeper than 64 levels"},
        {"900 KB of unclosed nesting", head + QByteArray("<a>").repeated(300000), vx_Job::eTooDeep,
         "line 1: elements nested deeper"},
        {"targets nested 60 deep", nestedTargets, vx_Job::eMalformed, "a targetdescription element inside another"},
        {"265 KB of targets each holding one", nestedPairs, vx_Job::eMalformed,
         "a targetdescription element inside another"},
    };
    // The unclosed file also ends as eTooDeep and not as a parse error, because the limit is
    // passed long before the end of the text, where the missing tags would be noticed. No target
    // is kept from any of these files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vx_Job job("", "");
        DebugCapture capture;
        job.readFromXML(write("hostile.xml", c.text));
        EXPECT_EQ(job.readStatus(), c.status);
        EXPECT_TRUE(job.readErrorText().startsWith(c.message)) << job.readErrorText().toStdString();
        EXPECT_TRUE(job.mTargets.mTargetInfos.isEmpty());
        EXPECT_EQ(job.humanReadableJobName(), "hostile");
        // One line says why.
        EXPECT_EQ(capture.lines().filter("hostile.xml").size() + capture.lines().filter("inside a targetdescription").size(),
                  1) << capture.lines().join('\n').toStdString();
    }
}

// Opening a FIFO for reading normally waits for a writer, and there is none here, so a reader that
// simply opened the path would hang this test. The job's name stays, as with a missing file.
TEST_F(JobFile, AFifoIsRefusedAtOnce)
{
    const QString fifo = vxMakeFifo(dir.path() + "/fifo.xml");
    ASSERT_FALSE(fifo.isEmpty());
    vx_Job job("", "");
    job.setHumandReadableJobName("kept");
    job.readFromXML(fifo);
    EXPECT_EQ(job.readStatus(), vx_Job::eCannotOpen);
    EXPECT_EQ(job.readErrorText(), "not a regular file");
    EXPECT_EQ(job.humanReadableJobName(), "kept");
}

// A megabyte of sibling targets, each of multiplicity 100: read in one pass over the file, and the
// clones stop at the list's limit instead of making a million targets.
TEST_F(JobFile, AMegabyteOfTargetsIsReadInOnePass)
{
    QByteArray text = "<Job><Job_ID>I</Job_ID><Job_HumanReadable>H</Job_HumanReadable><Targets>";
    // Counts the targets and numbers their names, so no target replaces another of the same name.
    int n = 0;
    while (text.size() < 1000 * 1000)
        text += "<targetdescription><name>N" + QByteArray::number(n++) +
                "</name><targetMultiplicity>100</targetMultiplicity></targetdescription>";
    text += "</Targets></Job>";
    vx_Job job("", "");
    job.readFromXML(write("wide.xml", text));
    EXPECT_EQ(job.readStatus(), vx_Job::eReadComplete);
    // Both counts below equal n: all originals are kept, and not a single clone is added to them.
    int originals = 0;
    for (const vx_targetInfo* t : job.mTargets.mTargetInfos)
        originals += t->mIsClone ? 0 : 1;
    EXPECT_EQ(originals, n);
    EXPECT_EQ(job.mTargets.mTargetInfos.size(), n);
}

// A job knows whether its file still holds what it read: by the bytes, so that a change of the
// same size within the same second counts and a copy back of the same bytes does not.
TEST_F(JobFile, AFileWrittenElsewhereSinceTheReadIsSeen)
{
    // The file read first. The variants below are built from these bytes, so each differs in a
    // known way.
    const QByteArray mine = "<Job><Job_ID>a</Job_ID><Job_HumanReadable>a</Job_HumanReadable></Job>\n";
    const QString path = write("a.xml", mine);
    const QString other = dir.path() + "/b.xml";
    vx_Job job("", "");
    EXPECT_FALSE(job.isFileChangedSinceRead(path)) << "no file read yet";
    job.readFromXML(path);
    EXPECT_FALSE(job.isFileChangedSinceRead(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Taken before the first rewrite and put back after each one, so the modification time gives
    // no hint of a change.
    const QDateTime time = file.fileTime(QFileDevice::FileModificationTime);
    QByteArray theirs = mine;
    // Swaps one letter inside the ID, so the length stays the same and only a look at the content
    // can tell.
    theirs.replace("<Job_ID>a<", "<Job_ID>b<");
    struct Case { const char* what; QByteArray bytes; bool changed; };
    // The order matters: the original bytes come back after a change, which shows that the answer
    // is worked out anew on each call and does not stick once it was true.
    for (const Case& c : {Case{"same size, same time", theirs, true}, Case{"the same bytes again", mine, false},
                          Case{"one byte more", mine + "\n", true}}) {
        // The seek is needed because resize does not move the write position back to the start.
        // The flush brings the bytes to the file before the job looks, and before the time is set,
        // which a later write would change again.
        ASSERT_TRUE(file.resize(0) && file.seek(0) && file.write(c.bytes) == c.bytes.size() && file.flush());
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
        EXPECT_EQ(job.isFileChangedSinceRead(path), c.changed) << c.what;
    }
    file.close();
    // This path was neither read nor written; a file other than the one read counts as changed.
    EXPECT_TRUE(job.isFileChangedSinceRead(other)) << "another file";
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(job.isFileChangedSinceRead(path)) << "removed";

    // A read of a file that cannot be opened holds no bytes to compare with.
    job.readFromXML(path);
    // The failed read replaces the earlier one, so the answer is false again, as before the first
    // read, though the file is missing.
    EXPECT_FALSE(job.isFileChangedSinceRead(path));
}
