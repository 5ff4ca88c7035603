/*
 * Checks the value lists of the script behind the interface's combos. A table written out here
 * holds the expected titles, info texts and entries, and the first test compares it with what the
 * script returns, entry by entry. The second test asks for the label of a stored value, including
 * values that no entry has. The third fills list models through a message object, as a combo does,
 * and checks the counts, lengths and offsets the script writes back into it. Each test opens its
 * own window and ends by checking that it collected no problems.
 */
#include <gtest/gtest.h>

#include "qml_harness.h"

namespace {

// One row of a list: label is the text shown, value is what is stored, and children names the
// sub-list the row opens, or is empty for a plain row.
struct Entry
{
    QString label;
    QString value;
    QString children;
};

// One expected list. name is the key passed to getListFromName(). An empty info next to a title
// does not mean that no text is expected: the test then asks for one of more than 40 characters.
struct ListCase
{
    const char* name;
    QString title, infoTitle, info;
    QList<Entry> entries;
};

// Builds rows whose label and value are the same text and that open no sub-list. A row where the
// two differ, such as "None " for "None", has to be written out as an Entry.
QList<Entry> plain(const QStringList& values)
{
    QList<Entry> out;
    for (const QString& v : values) out << Entry{v, v, ""};
    return out;
}

// Gives the same rows as plain(), so choosing one or the other in the table does not change what
// is checked.
QList<Entry> same(const QStringList& labels) { return plain(labels); }

// Shared by the four profile type lists, which differ in their entries but not in this text.
const QString kProfileInfo =
    "Profiles are optimized for art reproduction, photography or for scanning originals.";

// The value lists as the interface offers them: titles, info texts and entries (label, value,
// sub-list), with the exact code points of the delta signs and the blank after "None ".
QList<ListCase> expectedLists()
{
    // Builds CIE_F1 to CIE_F12. The custom illuminants in the table are different: they are
    // supplied by the controller, so "My Lamp" and "North Light" have to match what the test
    // controller holds at the start.
    QStringList fluorescent;
    for (int i = 1; i <= 12; ++i) fluorescent << QString("CIE_F%1").arg(i);
    return {
        {"cbcameraIlluminant", "TEMPERATURE", "Temperature",
         "Make a profile from one image or from daylight and Tungsten shots. The latter will let you use "
         "the temperature slider in Adobe Camera Raw.",
         same({"As Shot", "D65 + Std. Illuminant A"})},
        {"cbICCIlluminant", "ILLUMINANTS", "Illuminant",
         "Make a profile that simulates different lighting. Various CIE standards are selectable.",
         {{"CIE D50", "CIE_D50", ""},
          {"Standard Illuminants", "Standard Illuminants", "cbilluminants_standard"},
          {"Fluorescent Illuminants", "Fluorescent Illuminants", "cbilluminants_fluorecent"},
          {"Custom Illuminants", "Custom Illuminants", "cbilluminants_custom"}}},
        {"cbilluminants_standard", "", "", "",
         plain({"CIE_A", "CIE_B", "CIE_C", "CIE_D50", "CIE_D55", "CIE_D65", "CIE_D75", "CIE_E"})},
        {"cbilluminants_fluorecent", "", "", "", plain(fluorescent)},
        {"cbilluminants_custom", "", "", "", plain({"My Lamp", "North Light"})},
        {"cbprofileType", "PROFILE TYPE", "Profile Type", kProfileInfo,
         same({"Art Repro / Archival", "Photography", "Scanner"})},
        {"cbprofileTypeCamera", "PROFILE TYPE", "Profile Type", kProfileInfo,
         same({"Art Repro / Archival", "Repro+", "Photography", "Grayscale"})},
        {"cbprofileTypeC1", "PROFILE TYPE", "Profile Type", kProfileInfo, same({"Color", "Grayscale"})},
        {"cbprofileTypeICC", "PROFILE TYPE", "Profile Type", kProfileInfo,
         same({"Art Repro / Archival", "Photography", "Scanner", "Grayscale"})},
        {"cbexposureOffset", "EXPOSURE OFFSET", "Exposure Offset",
         "Increase the exposure by a multiple of half stops.",
         QList<Entry>{{"None ", "None", ""}} + plain({"0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5"})},
        {"cbshading", "SHADING", "Shading", "", same({"On", "Off"})},
        {"cbbatchMode", "BATCH MODE", "Batch Mode", "", same({"On", "Off"})},
        {"cbprofileOptimization", "PROFILE OPTIMIZATION", "Profile Optimization",
         QString::fromUtf8("Color error is defined in \u2206E. \u2206E2000L is the newest formula."),
         plain({QString::fromUtf8("\u0394E 76"), QString::fromUtf8("\u0394E 94"),
                QString::fromUtf8("\u0394E 2000"), QString::fromUtf8("\u0394E 2000L")})},
        {"cbwhitePoint", "WHITE POINT/EXP.COMP", "White Point",
         "Auto Exposure will make the identical profile from different exposures.", same({"None", "Auto Exposure"})},
        {"cbconnectionSpace", "CONNECTION SPACE", "Connection Space",
         "Choose Lab space if you want to use the Color Editor in Capture One. Otherwise XYZ space yields more "
         "precision.",
         plain({"XYZ", "Lab"})},
        {"cbgrayWeight", "GRAY WEIGHT", "Gray Weight", "", same({"Auto", "More", "Much More"})},
        {"cbqualityControl", "QUALITY CONTROL", "Quality Control", "", same({"FADGI", "Metamorfoze", "Default"})},
        {"cbobserver", "OBSERVER", "Observer", "The ten degree observer is used for looking at large color areas.",
         same({"2-Degree", "10-Degree"})},
    };
}

TEST(QmlValueLists, EqualTheTable)
{
    QmlWindow w(false);
    for (const ListCase& c : expectedLists()) {
        SCOPED_TRACE(c.name);
        const QVariantMap list = w.eval(QString("Script.getListFromName('%1')").arg(c.name)).toMap();
        // An unknown name gives undefined, which turns into an empty map; stopping here avoids a
        // series of follow-up failures.
        ASSERT_FALSE(list.isEmpty());
        EXPECT_EQ(list.value("_comboLabel").toString(), c.title);
        EXPECT_EQ(list.value("_infoTitle").toString(), c.infoTitle);
        // the texts left open are written for the user, never empty where the list has a title
        if (c.info.isEmpty() && !c.title.isEmpty()) EXPECT_GT(list.value("_info").toString().size(), 40);
        else EXPECT_EQ(list.value("_info").toString(), c.info);
        const QVariantList data = list.value("_data").toList();
        // Has to stop the test on a mismatch, because the loop uses the index of the script's list
        // to read c.entries. Going by index also makes the order of the rows part of the check.
        ASSERT_EQ(data.size(), c.entries.size());
        for (int i = 0; i < data.size(); ++i) {
            const QVariantMap e = data[i].toMap();
            EXPECT_EQ(e.value("_label").toString(), c.entries[i].label) << i;
            EXPECT_EQ(e.value("_value").toString(), c.entries[i].value) << i;
            EXPECT_EQ(e.value("_children").toString(), c.entries[i].children) << i;
            // No row may arrive already marked as selected, since the table describes the lists
            // before any choice is made.
            EXPECT_FALSE(e.value("_selected").toBool());
        }
    }
    // an expert item finds its list by its own name too
    EXPECT_EQ(w.eval("Script.getListFromName('observer')._comboLabel").toString(), "OBSERVER");
    // The comparison is made inside the script, so that a real true or false comes back instead of
    // an undefined value that has to be converted.
    EXPECT_FALSE(w.eval("Script.getListFromName('noSuchList') !== undefined").toBool());
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlValueLists, LabelOfAValue)
{
    QmlWindow w(false);
    // The value itself is the fallback label when the list has no such row or does not exist.
    // CIE_D65 is only in the sub-list of standard illuminants and comes back unchanged, whereas
    // CIE_D50 is also a row of the main list and gives "CIE D50". Names are accepted with and
    // without the leading cb.
    const struct { const char* list; const char* value; QString label; } cases[] = {
        {"ICCIlluminant", "CIE_D65", "CIE_D65"}, // lives in a sub-list: shown as itself
        {"ICCIlluminant", "CIE_D50", "CIE D50"},
        {"exposureOffset", "None", "None "},
        {"cbexposureOffset", "2.5", "2.5"},
        {"cameraIlluminant", "D65 + Std. Illuminant A", "D65 + Std. Illuminant A"},
        {"profileType", "Unknown Type", "Unknown Type"},
        // any other name of Color that a job stores shows as Color, the entry it stands for
        {"profileTypeC1", "Photography Linear Response", "Color"},
        {"profileTypeC1", "Color", "Color"},
        {"profileTypeC1", "Grayscale", "Grayscale"},
        {"noSuchList", "anything", "anything"},
    };
    // List and value are pasted between single quotes in the script, so a new case must not
    // contain an apostrophe or a backslash.
    for (const auto& c : cases)
        EXPECT_EQ(w.eval(QString("Script.getLabelFromValue('%1', '%2')").arg(c.list, c.value)).toString(), c.label)
            << c.list << " " << c.value;
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

// Fills a fresh list model through the message object of a combo and answers the message.
QVariantMap fill(const QmlWindow& w, const QString& call)
{
    // Wraps the call in a function so that msg is local and can be returned. The count and first
    // label are copied out while the model still exists; then the model is destroyed and its
    // property deleted, so the returned map holds no reference to a dead object. The call may set
    // msg.list or add rows first, as the tests below do.
    return w.eval("(function() { var msg = { model: Qt.createQmlObject('import QtQuick 2.5; ListModel {}', mainRect),"
                  " list: '' }; " + call + "; msg.count = msg.model.count; msg.firstLabel = msg.model.count > 0 ?"
                  " msg.model.get(0)._label : ''; msg.model.destroy(); delete msg.model; return msg })()")
        .toMap();
}

TEST(QmlValueLists, ComboModels)
{
    QmlWindow w(false);
    // The pieces are separated by |. The offset is half their number, rounded down: 1 gives 0, 3
    // gives 1, 4 gives 2. longest is the length of the longest piece but at least 4, so "A" gives
    // 4 and "Tungsten 3200K" gives 14.
    const struct { const char* pieces; int offset; int longest; } dynamic[] = {
        {"A", 0, 4}, {"A|B", 1, 4}, {"A|B|C", 1, 4}, {"A|B|C|D", 2, 4}, {"Tungsten 3200K|B", 1, 14}};
    for (const auto& c : dynamic) {
        const QVariantMap msg = fill(w, QString("Script.initDynamicListModel('%1', msg)").arg(c.pieces));
        EXPECT_EQ(msg.value("listOffset").toInt(), c.offset) << c.pieces;
        EXPECT_EQ(msg.value("longest").toInt(), c.longest) << c.pieces;
        EXPECT_EQ(msg.value("count").toInt(), QString(c.pieces).split('|').size());
        // A list made from pieces has no table entry behind it, so title and default value come
        // back empty.
        EXPECT_EQ(msg.value("title").toString(), "");
        EXPECT_EQ(msg.value("defaultValue").toString(), "");
    }

    QVariantMap msg = fill(w, "msg.list = 'cbICCIlluminant'; Script.initStaticListModel(msg)");
    EXPECT_EQ(msg.value("count").toInt(), 4);
    EXPECT_EQ(msg.value("title").toString(), "ILLUMINANTS");
    EXPECT_EQ(msg.value("infoTitle").toString(), "Illuminant");
    // The default is the second of the four rows, while listOffset below is 4 / 2 = 2. The offset
    // follows from the count and does not point at the default.
    EXPECT_EQ(msg.value("defaultValue").toString(), "Standard Illuminants");
    // The longest label decides: "Fluorescent Illuminants" has 23 characters, "Standard
    // Illuminants" has 20.
    EXPECT_EQ(msg.value("longest").toInt(), QString("Fluorescent Illuminants").size());
    EXPECT_EQ(msg.value("listOffset").toInt(), 2);

    msg = fill(w, "msg.list = 'cbexposureOffset'; Script.initStaticListModel(msg)");
    // "None " plus the ten half steps from 0.5 to 5.
    EXPECT_EQ(msg.value("count").toInt(), 11);
    EXPECT_EQ(msg.value("firstLabel").toString(), "None ");
    // The blank at the end of "None " counts, which makes it 5 characters and longer than any
    // number in the list.
    EXPECT_EQ(msg.value("longest").toInt(), 5);

    // the custom illuminants come from the controller each time
    w.controller.customIlluminants = "Studio Flash";
    msg = fill(w, "msg.list = 'cbilluminants_custom'; Script.initStaticListModel(msg)");
    EXPECT_EQ(msg.value("count").toInt(), 1);
    EXPECT_EQ(msg.value("firstLabel").toString(), "Studio Flash");
    // A single row gives 1 / 2 = 0, the same rounding down as for the lists made from pieces.
    EXPECT_EQ(msg.value("listOffset").toInt(), 0);

    // a name without a list leaves the model alone
    msg = fill(w, "msg.model.append({ _label: 'kept' }); msg.list = 'cbnothing'; Script.initStaticListModel(msg)");
    // The one row is the one added before the call: a count of 0 would mean the model was cleared
    // although no list was found.
    EXPECT_EQ(msg.value("count").toInt(), 1);
    EXPECT_EQ(msg.value("firstLabel").toString(), "kept");
    // The message stays untouched as well: title is absent, not merely empty, so a caller can tell
    // an unknown list from one without a title.
    EXPECT_FALSE(msg.contains("title"));
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

} // namespace
