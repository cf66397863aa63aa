/*
 * Checks that a project saved to XML opens again with the same settings and node tree, and that
 * damaged files are refused or repaired in a defined way. The tests share the fixture's document:
 * they set values through the model, save to a file from path(), sometimes edit that file as XML
 * or as raw bytes, load it and compare the model with what went in. The settings object and the
 * root node are reused across loads, so a test must clear or change them before loading, or an old
 * value could pass for a loaded one. The expected defaults in the first test are the same ones the
 * later tests look for when a value cannot be used.
 */
#include "support/ProjectFixture.h"

#include "src/data/Nodes/PhysicalNode.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Project/ProjectSettings.h"
#include "support/LogCapture.h"

#include <QDomNode>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace orvale;
using orvale::project_test::EditSetting;
using orvale::project_test::ProjectFixture;
using orvale::project_test::ReadXml;
using orvale::project_test::WriteXml;
using orvale::test::LogCapture;

namespace {

using NameText = std::pair<QString, QString>;

// Lists the direct child elements in file order, keeping duplicates, so comparing two lists also
// checks the order. QDomElement::text() joins the text of all descendants, so a child with
// elements of its own yields their texts run together. Where only size() is used, this counts the
// elements.
std::vector<NameText> ChildTexts(const QDomElement& parent)
{
    std::vector<NameText> out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out.emplace_back(e.tagName(), e.text());
    return out;
}

// Builds a surface whose values differ from the defaults seen elsewhere in these tests, such as
// height 1.2 against 1 and rotation 0.75 against 0, so a property lost in the file shows up. The x
// of corner four, 0.1234567, has seven significant digits and would come back as 0.123457 if
// numbers were written with six.
std::shared_ptr<QuadNode> MakeQuad(const std::string& name, double x)
{
    auto quad = std::make_shared<QuadNode>(name, math::Vec3(0, 0, 0), math::Vec3(4, 0, 0), math::Vec3(4, 3, 0.5),
                                           math::Vec3(0.1234567, 3, 0), QColor(255, 128, 0, 200), 1.2, 0.0);
    // The caller's x tells several surfaces apart. It lands in transform()(0, 3) and the -2 in
    // transform()(1, 3), which the test on non-finite values reads back.
    quad->setTransform(math::Mat4::Translation(math::Vec3(x, -2, 0)));
    quad->setRotation(0.75);
    quad->setLocked(true);
    quad->setVisible(false);
    quad->setListenerHeightEnabled(false);
    return quad;
}

// "Type{key=value;...}[children]" of a subtree, ids left out.
std::string Describe(const std::shared_ptr<Node>& node)
{
    // Recurses depth first, so two equal texts mean the same types, properties, nesting and child
    // order. Each child is followed by a comma and a childless node ends in "[]". The tree test
    // takes this text before saving and compares it after loading.
    Node::PropertyMap map;
    node->ToPropertyMap(map);
    std::string text = node->TypeName() + "{";
    for (const auto& [key, value] : map)
        text += key + "=" + value + ";";
    text += "}[";
    for (const auto& child : node->children())
        text += Describe(child) + ",";
    return text + "]";
}

} // namespace

// Pins down the file format and the default values together. A changed default, a renamed element
// or a new order of settings fails here even if reading and writing still agree with each other.
TEST_F(ProjectFixture, ANewProjectIsWrittenElementByElement)
{
    const QString file = path("empty.at");
    ASSERT_TRUE(document()->Save(file));

    const QDomDocument xml = ReadXml(file);
    const QDomElement project = xml.documentElement();
    EXPECT_EQ(project.tagName(), "Project");
    EXPECT_EQ(project.attribute("Version"), "1");
    // The project element holds two children, the venue first and the settings second; the size
    // check catches an extra element that the tag checks below would miss.
    EXPECT_EQ(ChildTexts(project).size(), 2u);
    const QDomElement venue = project.firstChildElement();
    EXPECT_EQ(venue.tagName(), "Venue");
    EXPECT_EQ(venue.nextSiblingElement().tagName(), "Settings");

    const QDomElement rootElement = venue.firstChildElement();
    EXPECT_EQ(rootElement.tagName(), "Node");
    // A root without children is written with its name alone: an empty Children element would add
    // a second entry to this list.
    EXPECT_EQ(ChildTexts(rootElement), (std::vector<NameText>{{"Name", "Venue root"}}));

    // The comparison covers order as well as values. The texts are the defaults: -2 for
    // SplOctaveMode is the number of VocalBands, the mode the damaged-settings test expects as
    // fallback, and numbers carry no trailing zeros, so 22.0 is written as "22".
    const std::vector<NameText> expected = {
        {"SettingsDesigner", ""}, {"SettingsVersion", ""},  {"SettingsVenue", ""},
        {"SettingsNotes", ""},    {"AirAbsorption", "false"}, {"Temperature", "22"},
        {"Humidity", "50"},       {"ViewZoom0", "60"},       {"ViewCameraTranslation0", "(0,0,0)"},
        {"ViewZoom1", "60"},      {"ViewCameraTranslation1", "(0,0,0)"}, {"ViewZoom2", "60"},
        {"ViewCameraTranslation2", "(0,0,0)"}, {"ViewZoom3", "60"}, {"ViewCameraTranslation3", "(0,0,0)"},
        {"ZoomPaired0", "true"},  {"ZoomPaired1", "true"},   {"SplVisibility", "true"},
        {"SplOctaveMode", "-2"},  {"SplFreqCtr", "1000"},    {"SplLowValue", "80"},
        {"SplHighValue", "112"},  {"SplAutoAdjustRange", "true"}, {"SplRelative", "true"},
        {"SplResolution", "1"},   {"ThrowLines", "true"},    {"DefaultEarHeight", "1"}};
    EXPECT_EQ(ChildTexts(venue.nextSiblingElement()), expected);

    // No XML declaration, four blanks per level.
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Read as raw bytes, because a DOM comparison would show neither the indentation nor a missing
    // declaration. The first 80 bytes are printed when the check fails.
    EXPECT_TRUE(bytes.startsWith("<Project Version=\"1\">\n    <Venue>\n        <Node>\n")) << bytes.left(80).data();
}

TEST_F(ProjectFixture, EverySavedSettingComesBackAsSet)
{
    // The reference is taken once and used after clear() and Load(), so the test relies on the
    // document refilling this same settings object.
    ProjectSettings& s = *document()->projectSettings();
    s.setDesigner("Ada <& Co>");
    s.setVersion("2.1");
    s.setVenue("Great Hall");
    // The pair \r\n comes back as a single \n, as checked below, so the text read is not byte for
    // byte the one passed in.
    s.setNotes("first line\r\nsecond line");
    s.setAirAbsorptionEnabled(true);
    // Eight significant digits: written with six, this would be 21.1235, and the exact comparison
    // below would fail.
    s.setTemperature(21.123456);
    s.setHumidity(45.5);
    // Each view gets its own values so that mixed-up views are noticed: view 3 has zoom 13 and x
    // 4.5. The z of 1234567 has seven digits and would turn into 1234570 if only six were written.
    for (int i = 0; i < 4; ++i)
    {
        const auto view = static_cast<ProjectSettings::View>(i);
        s.setViewZoom(view, 10.0 + i);
        s.setViewCameraTranslation(view, math::Vec3(1.5 * i, -2.0, 1234567.0));
    }
    // The two tabs get opposite values, so swapping them in the file would be seen. Both start out
    // paired.
    s.setZoomIsPaired(ProjectSettings::VenueTab, false);
    s.setZoomIsPaired(ProjectSettings::SpeakerTab, true);
    s.setSplVisible(false);
    s.setSplOctaveMode(SplTypes::ThirdOctave);
    s.setSplFrequencyCenter(2500.0);
    s.setSplLowValue(65.25);
    s.setSplHighValue(101.5);
    s.setSplAutoAdjustRange(false);
    s.setSplRelative(false);
    s.setSplResolution(0.5);
    s.setThrowLinesVisible(false);
    s.setEarHeight(1.65);
    s.setSplAutocalculate(true); // not stored

    const QString file = path("settings.at");
    ASSERT_TRUE(document()->Save(file));
    // Without this step the settings object would still hold the values set above, and the checks
    // would pass even if the load changed nothing.
    document()->clear(false);
    ASSERT_TRUE(document()->Load(file));

    EXPECT_EQ(s.designer(), "Ada <& Co>");
    EXPECT_EQ(s.version(), "2.1");
    EXPECT_EQ(s.venue(), "Great Hall");
    EXPECT_EQ(s.notes(), "first line\nsecond line");
    EXPECT_TRUE(s.airAbsorptionEnabled());
    // EXPECT_EQ asks for the identical double here, while EXPECT_DOUBLE_EQ, used for most of the
    // others, accepts a difference of up to four units in the last place.
    EXPECT_EQ(s.temperature(), 21.123456);
    EXPECT_DOUBLE_EQ(s.humidity(), 45.5);
    for (int i = 0; i < 4; ++i)
    {
        const auto view = static_cast<ProjectSettings::View>(i);
        EXPECT_DOUBLE_EQ(s.viewZoom(view), 10.0 + i);
        const math::Vec3 t = s.viewCameraTranslation(view);
        EXPECT_DOUBLE_EQ(t.x, 1.5 * i);
        EXPECT_DOUBLE_EQ(t.y, -2.0);
        EXPECT_EQ(t.z, 1234567.0);
    }
    EXPECT_FALSE(s.zoomIsPaired(ProjectSettings::VenueTab));
    EXPECT_TRUE(s.zoomIsPaired(ProjectSettings::SpeakerTab));
    EXPECT_FALSE(s.splVisible());
    EXPECT_EQ(s.splOctaveMode(), SplTypes::ThirdOctave);
    EXPECT_DOUBLE_EQ(s.splFrequencyCenter(), 2500.0);
    EXPECT_DOUBLE_EQ(s.splLowValue(), 65.25);
    EXPECT_DOUBLE_EQ(s.splHighValue(), 101.5);
    EXPECT_FALSE(s.splAutoAdjustRange());
    EXPECT_FALSE(s.splRelative());
    EXPECT_DOUBLE_EQ(s.splResolution(), 0.5);
    EXPECT_FALSE(s.throwLinesVisible());
    EXPECT_DOUBLE_EQ(s.earHeight(), 1.65);
    EXPECT_FALSE(s.splAutocalculate()); // as the clear left it
}

// Covers the whole chain: the setters refuse the value, the file carries the default in its place
// and the load succeeds. A "nan" in the Temperature element would make the load fail, as the test
// of damaged settings shows.
TEST_F(ProjectFixture, ANonFiniteSettingIsNeverWrittenAndTheFileStillOpens)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ProjectSettings& s = *document()->projectSettings();
    s.setTemperature(nan);
    s.setHumidity(-inf);
    s.setViewZoom(ProjectSettings::SpeakerPlanView, inf);
    // Only x and z are non-finite, but the translation is taken or refused as a whole, so the
    // valid y of 2 must not get through either.
    s.setViewCameraTranslation(ProjectSettings::VenueSideView, math::Vec3(nan, 2.0, inf));
    s.setSplLowValue(nan);
    s.setEarHeight(nan);

    const QString file = path("nonfinite.at");
    ASSERT_TRUE(document()->Save(file));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Lower case first, so that spellings such as "NaN" or "INF" are found too.
    const QByteArray bytes = raw.readAll().toLower();
    EXPECT_FALSE(bytes.contains("nan"));
    EXPECT_FALSE(bytes.contains("inf"));

    ASSERT_TRUE(document()->Load(file));
    EXPECT_DOUBLE_EQ(s.temperature(), 22.0);
    EXPECT_DOUBLE_EQ(s.humidity(), 50.0);
    EXPECT_DOUBLE_EQ(s.viewZoom(ProjectSettings::SpeakerPlanView), 60.0);
    const math::Vec3 t = s.viewCameraTranslation(ProjectSettings::VenueSideView);
    EXPECT_EQ(t.x, 0.0);
    EXPECT_EQ(t.y, 0.0); // the setter refused the whole translation
    EXPECT_EQ(t.z, 0.0);
    EXPECT_DOUBLE_EQ(s.splLowValue(), 80.0);
    EXPECT_DOUBLE_EQ(s.earHeight(), 1.0);
}

// How the reader takes each kind of damaged or unusual settings element.
TEST_F(ProjectFixture, SettingsElementsAreReadAsTheirKindRequires)
{
    // One row changes or removes a single settings element of an otherwise valid file and says how
    // the load must answer.
    struct Case
    {
        const char* key;
        const char* text;   // nullptr: the element is removed
        // The result Load must return. Rows with false have no check of their own, since the loop
        // tests the state after a failure in one place.
        bool loads;
        const char* logged; // a line ending with this text, or nullptr
        std::function<void(const ProjectSettings&)> check;
    };
    // Three groups show here. AirAbsorption, Temperature and Humidity decide the result, so a
    // missing, unreadable or out-of-range value fails the load. Views, switches, SPL values and
    // notes fall back to their default with a log line. Some replacements are silent: a resolution
    // of 0.75 becomes 1, and an ear height that is missing or not a number becomes 1. Two blanks
    // in a message mark an empty value, which is also how a missing camera translation is
    // reported.
    const std::vector<Case> cases = {
        {"AirAbsorption", "TRUE", true, nullptr, [](const ProjectSettings& s) { EXPECT_TRUE(s.airAbsorptionEnabled()); }},
        {"AirAbsorption", "yes", false, "Unable to parse settings AirAbsorption value yes as bool", nullptr},
        {"AirAbsorption", nullptr, false, "Unable to find AirAbsorption key in settings", nullptr},
        {"Humidity", " 45.5 ", true, nullptr, [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.humidity(), 45.5); }},
        {"Temperature", "warm", false, "Unable to parse settings Temperature value warm as double", nullptr},
        {"Temperature", "nan", false, "Unable to parse settings Temperature value nan as double", nullptr},
        // Views, switches and SPL display settings: a value that cannot be used is logged
        // and the setting takes its default.
        {"ViewZoom3", "", true, "Unable to parse settings ViewZoom3 value  as double",
         [](const ProjectSettings& s) { EXPECT_EQ(s.viewZoom(ProjectSettings::SpeakerSideView), 60.0); }},
        {"ViewCameraTranslation2", "(1,2)", true, "Unable to parse settings ViewCameraTranslation2 value (1,2) as vector 3D",
         [](const ProjectSettings& s) { EXPECT_EQ(s.viewCameraTranslation(ProjectSettings::SpeakerPlanView).x, 0.0); }},
        {"ViewCameraTranslation1", nullptr, true, "Unable to parse settings ViewCameraTranslation1 value  as vector 3D",
         [](const ProjectSettings& s) { EXPECT_EQ(s.viewCameraTranslation(ProjectSettings::VenueSideView).y, 0.0); }},
        {"ViewCameraTranslation0", "( 1.5 ,-2,3e2)", true, nullptr,
         [](const ProjectSettings& s) {
             // Blanks around the numbers and exponents are accepted: "( 1.5 ,-2,3e2)" gives 1.5,
             // -2 and 300.
             const math::Vec3 t = s.viewCameraTranslation(ProjectSettings::VenuePlanView);
             EXPECT_EQ(t.x, 1.5);
             EXPECT_EQ(t.y, -2.0);
             EXPECT_EQ(t.z, 300.0);
         }},
        {"ZoomPaired1", "maybe", true, "Unable to parse settings ZoomPaired1 value maybe as bool",
         [](const ProjectSettings& s) { EXPECT_TRUE(s.zoomIsPaired(ProjectSettings::SpeakerTab)); }},
        {"ThrowLines", nullptr, true, "Unable to find ThrowLines key in settings",
         [](const ProjectSettings& s) { EXPECT_TRUE(s.throwLinesVisible()); }},
        {"SplFreqCtr", nullptr, true, "Unable to find SplFreqCtr key in settings",
         [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.splFrequencyCenter(), 1000.0); }},
        {"SplLowValue", "low", true, "Unable to parse settings SplLowValue value low as double",
         [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.splLowValue(), 80.0); }},
        {"SplResolution", "0.75", true, nullptr, [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.splResolution(), 1.0); }},
        {"SplResolution", "2", true, nullptr, [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.splResolution(), 2.0); }},
        {"SplOctaveMode", "5", true, "Settings SplOctaveMode value 5 cannot be used",
         [](const ProjectSettings& s) { EXPECT_EQ(s.splOctaveMode(), SplTypes::VocalBands); }},
        {"SplOctaveMode", "-1", true, nullptr, [](const ProjectSettings& s) { EXPECT_EQ(s.splOctaveMode(), SplTypes::AllBands); }},
        {"SplOctaveMode", "1.0", true, "Unable to parse settings SplOctaveMode value 1.0 as integer",
         [](const ProjectSettings& s) { EXPECT_EQ(s.splOctaveMode(), SplTypes::VocalBands); }},
        {"DefaultEarHeight", "tall", true, nullptr, [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.earHeight(), 1.0); }},
        {"DefaultEarHeight", nullptr, true, nullptr, [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.earHeight(), 1.0); }},
        {"SettingsNotes", nullptr, true, "Unable to find SettingsNotes key in settings",
         [](const ProjectSettings& s) { EXPECT_TRUE(s.notes().isEmpty()); }},
        // Values outside what the project panels allow are refused like unreadable ones;
        // the air model refuses the project, which would otherwise predict other levels.
        {"Temperature", "1e308", false, "Settings Temperature value 1e+308 cannot be used", nullptr},
        {"Temperature", "-17.9", false, "Settings Temperature cannot be used: it decides the predicted levels", nullptr},
        {"Temperature", "48.9", true, nullptr, [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.temperature(), 48.9); }},
        {"Humidity", "-0.5", false, "Settings Humidity value -0.5 cannot be used", nullptr},
        {"Humidity", "100", true, nullptr, [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.humidity(), 100.0); }},
        {"SplFreqCtr", "-1000", true, "Settings SplFreqCtr value -1000 cannot be used",
         [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.splFrequencyCenter(), 1000.0); }},
        {"SplFreqCtr", "16000", true, nullptr, [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.splFrequencyCenter(), 16000.0); }},
        {"SplLowValue", "35", true, "Settings SplLowValue value 35 cannot be used",
         [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.splLowValue(), 80.0); }},
        {"SplHighValue", "1e9", true, "Settings SplHighValue value 1e+09 cannot be used",
         [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.splHighValue(), 112.0); }},
        {"SplHighValue", "132", true, nullptr, [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.splHighValue(), 132.0); }},
        {"DefaultEarHeight", "-1", true, "Settings DefaultEarHeight value -1 cannot be used",
         [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.earHeight(), 1.0); }},
        {"DefaultEarHeight", "100", true, nullptr, [](const ProjectSettings& s) { EXPECT_DOUBLE_EQ(s.earHeight(), 100.0); }},
    };

    ProjectSettings& s = *document()->projectSettings();
    const QString file = path("damaged.at");
    for (const Case& c : cases)
    {
        // Names the row in a failure message; a null text must be caught first, since std::string
        // cannot be built from it.
        SCOPED_TRACE(std::string(c.key) + " = " + (c.text ? std::string("'") + c.text + "'" : "<removed>"));
        project_test::ResetDocument();
        // A project that differs from the values loaded and from the defaults.
        s.setEarHeight(1.7);
        // The saved 500 Hz, the live 4000 Hz set after the save and the default 1000 Hz all
        // differ. When the element is removed, a result of 1000 can therefore come neither from
        // the file nor from the old state.
        s.setSplFrequencyCenter(500.0);
        s.setSplOctaveMode(SplTypes::Octave);
        ASSERT_TRUE(document()->Save(file));
        // The last argument asks for the element to be removed. The empty text passed along with
        // it is a placeholder, unlike the empty text of the ViewZoom3 row, which is really
        // written.
        ASSERT_TRUE(EditSetting(file, c.key, c.text ? c.text : "", c.text == nullptr));
        // Values the reader must not keep when an element does not read: it takes the default.
        s.setSplFrequencyCenter(4000.0);
        s.setSplLowValue(70.0);
        s.setSplOctaveMode(SplTypes::ThirdOctave);
        s.setNotes("kept");

        // Created after the save, so the messages checked below come from the load, and renewed
        // for each row so that a line from an earlier row cannot satisfy a later one.
        LogCapture log;
        EXPECT_EQ(document()->Load(file), c.loads);
        if (c.logged)
        {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // Rows that must load carry a check, and the ones that must fail hold a null function,
        // which would throw if called.
        if (c.loads && c.check)
            c.check(s);
        if (!c.loads)
        {
            // A refused file must leave nothing half applied. The ear height is a good witness:
            // the file says 1.7, and after the failure the default 1 has to be back with no file
            // name set.
            EXPECT_TRUE(log.contains("Load of settings failed"));
            EXPECT_TRUE(document()->fileName().isEmpty());
            EXPECT_DOUBLE_EQ(s.earHeight(), 1.0); // back to the defaults
        }
    }
}

// Saves a tree of three levels with mixed node types, compares the text of the whole tree before
// and after, then repeats the load on a tree that is already filled.
TEST_F(ProjectFixture, TheNodeTreeComesBackNodeForNodeWithKeysInByteOrder)
{
    auto group = std::make_shared<PhysicalNode>();
    group->setName("Group");
    group->setTransform(math::Mat4::Translation(math::Vec3(1, 2, 3)));
    root()->AddChild(MakeQuad("Stage", 1.0));
    root()->AddChild(group);
    // Quotes, an ampersand and angle brackets must be escaped in the file and come back as they
    // were.
    group->AddChild(MakeQuad("Balcony \"left\" & <up>", 2.0));
    auto plain = std::make_shared<Node>();
    // The four bytes are the UTF-8 form of U+1F3B5. It lies outside the 16-bit range, so a QString
    // holds it as two units that must stay together on the way to the file and back.
    plain->setName("Marker \xF0\x9F\x8E\xB5");
    group->AddChild(plain);
    root()->AddChild(MakeQuad("Back wall", 12.3456789));

    // Taken before the save. Ids are not part of the text, so the nodes made by the load, which
    // are new objects, can still compare equal.
    const std::string before = Describe(root());
    const QString file = path("tree.at");
    ASSERT_TRUE(document()->Save(file));

    // Keys in byte order: "Color" before "ListenerHeight" before "Name" before "P1"
    // before "RotationZ" before "Transform"; the children follow the keys.
    const QDomElement stage =
        ReadXml(file).documentElement().firstChildElement("Venue").firstChildElement("Node").firstChildElement(
            "Children").firstChildElement("QuadNode");
    // Stage has no children of its own, so the list holds property keys alone. The order is by
    // byte value, which puts "ListenerHeight" before the longer "ListenerHeightEnabled".
    std::vector<QString> names;
    for (const auto& [name, text] : ChildTexts(stage))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<QString>{"Color", "ListenerHeight", "ListenerHeightEnabled", "Locked", "Name", "P1",
                                           "P2", "P3", "P4", "RotationZ", "Transform", "Transparent", "Visible"}));

    // Emptied first, so that the tree found after the load must have come from the file.
    project_test::EmptyVenue();
    const std::uint64_t rootId = root()->id();
    ASSERT_TRUE(document()->Load(file));
    // The load fills the existing root instead of putting another node in its place, so the id
    // stays the same and pointers to the root remain valid.
    EXPECT_EQ(root()->id(), rootId);
    EXPECT_EQ(root()->name(), "Venue root");
    EXPECT_EQ(Describe(root()), before);
    // Root, Stage, Group, Back wall and the two nodes inside Group make 6.
    EXPECT_EQ(root()->TreeSize(), 6);

    // Characters an XML file cannot carry are left out, so the file still opens.
    root()->children()[1]->children()[1]->setName(std::string("Bell\x07 \x01") + "stop");
    // U+001B is a control character and U+FFFF a noncharacter; XML 1.0 allows neither, not even as
    // a character reference. Written as they are, they would make the file unreadable.
    document()->projectSettings()->setDesigner(QString("Ada") + QChar(0x1B) + QChar(0xFFFF));
    ASSERT_TRUE(document()->Save(file));
    ASSERT_TRUE(document()->Load(file));
    EXPECT_EQ(root()->children()[1]->children()[1]->name(), "Bell stop");
    EXPECT_EQ(document()->projectSettings()->designer(), "Ada");

    // Loading again replaces the tree instead of adding to it.
    root()->children()[1]->children()[1]->setName("Marker \xF0\x9F\x8E\xB5");
    ASSERT_TRUE(document()->Save(file));
    ASSERT_TRUE(document()->Load(file));
    // The root still had its five descendants when this load began. Adding instead of replacing
    // would leave 11 nodes rather than 6, and the text would differ.
    EXPECT_EQ(Describe(root()), before);
}

// A carriage return alone (a line break from another system) comes back as it was
// set, in a setting as in a node's text, and does not join two lines. A file holding
// a raw one, as written by hand, still opens, with the line feed the XML reader makes
// of it.
TEST_F(ProjectFixture, ALoneCarriageReturnStaysALineBreak)
{
    // The settings and the node name go through the same save, so both paths for text are checked
    // against one file.
    ProjectSettings& s = *document()->projectSettings();
    // Two kinds of line break in one text: the lone \r has to stay, while \r\n is reduced to \n.
    // The expected result is "first\rsecond\nthird".
    s.setNotes("first\rsecond\r\nthird");
    s.setVenue("Hall\rEast");
    auto marker = std::make_shared<Node>();
    // The \r at the very end checks that a closing line break is not trimmed away.
    marker->setName("line one\rline two\r");
    root()->AddChild(marker);
    const QString file = path("returns.at");
    ASSERT_TRUE(document()->Save(file));

    project_test::ResetDocument();
    ASSERT_TRUE(document()->Load(file));
    EXPECT_EQ(s.notes().toStdString(), "first\rsecond\nthird");
    EXPECT_EQ(s.venue().toStdString(), "Hall\rEast");
    ASSERT_EQ(root()->children().size(), 1u);
    EXPECT_EQ(root()->children().front()->name(), "line one\rline two\r");

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    QByteArray bytes = raw.readAll();
    raw.close();
    // The writer must use a character reference, because an XML reader turns a raw carriage return
    // into a line feed before the program sees the text. A count of exactly 1 also makes sure that
    // the replacement below has something to act on.
    ASSERT_EQ(bytes.count("Hall&#xd;East"), 1);
    bytes.replace("Hall&#xd;East", "Hall\rEast");
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly | QIODevice::Truncate));
    raw.write(bytes);
    // Closed before the load, so that buffered bytes are on disk when the document opens the file.
    raw.close();
    project_test::ResetDocument();
    ASSERT_TRUE(document()->Load(file));
    EXPECT_EQ(s.venue().toStdString(), "Hall\nEast");
}

// Starts from one good file with two surfaces and damages a fresh copy per row. A failed load must
// not keep the surfaces read before the damaged spot, nor those that were in the tree beforehand.
TEST_F(ProjectFixture, ADamagedVenueFailsTheLoadAndLeavesAnEmptyUntitledProject)
{
    root()->AddChild(MakeQuad("Stage", 1.0));
    root()->AddChild(MakeQuad("Floor", 2.0));
    const QString good = path("good.at");
    ASSERT_TRUE(document()->Save(good));

    struct Case
    {
        const char* what;
        std::function<void(QDomDocument&)> damage;
        bool loads;
        int nodes; // nodes under the root after the load
    };
    // QDom elements are handles to shared data, so changing the element returned here changes the
    // document it came from. The damage functions depend on that.
    const auto venueOf = [](QDomDocument& xml) { return xml.documentElement().firstChildElement("Venue"); };
    const std::vector<Case> cases = {
        {"unknown node type among its siblings",
         [&](QDomDocument& xml) {
             // The unknown element goes between Stage and Floor, so one valid surface has been
             // passed by the time the reader meets it. The tree must still end up empty.
             QDomElement children = venueOf(xml).firstChildElement().firstChildElement("Children");
             children.insertAfter(xml.createElement("Speaker"), children.firstChildElement());
         },
         false, 0},
        {"surface without its colour",
         [&](QDomDocument& xml) {
             QDomElement quad = venueOf(xml).firstChildElement().firstChildElement("Children").lastChildElement();
             quad.removeChild(quad.firstChildElement("Color"));
         },
         false, 0},
        {"venue without a root element",
         [&](QDomDocument& xml) {
             QDomElement venue = venueOf(xml);
             venue.removeChild(venue.firstChildElement());
         },
         false, 0},
        {"no venue", [&](QDomDocument& xml) { xml.documentElement().removeChild(venueOf(xml)); }, false, 0},
        {"root element without children",
         [&](QDomDocument& xml) {
             // This is no damage but the form a project without nodes has on disk, so it loads
             // with an empty tree.
             QDomElement rootElement = venueOf(xml).firstChildElement();
             rootElement.removeChild(rootElement.firstChildElement("Children"));
         },
         true, 0},
        {"root element of another name",
         [&](QDomDocument& xml) { venueOf(xml).firstChildElement().setTagName("Anything"); }, true, 2},
    };

    const QString file = path("damaged.at");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Parsed again for each row, so that the damage of one row does not carry over to the
        // next.
        QDomDocument xml = ReadXml(good);
        c.damage(xml);
        ASSERT_TRUE(WriteXml(file, xml));
        // The saved file has no designer, so this name can only survive if a failed load leaves
        // the old settings standing. After a failure the text has to be null again, not merely
        // different.
        document()->projectSettings()->setDesigner("Someone");
        LogCapture log;
        EXPECT_EQ(document()->Load(file), c.loads);
        EXPECT_EQ(root()->children().size(), static_cast<std::size_t>(c.nodes));
        // Applies to both outcomes: neither a project just opened nor the empty one after a
        // failure counts as changed.
        EXPECT_FALSE(document()->fileModified());
        if (!c.loads)
        {
            EXPECT_TRUE(log.contains("Load of venue failed"));
            EXPECT_TRUE(document()->fileName().isEmpty());
            EXPECT_TRUE(document()->projectSettings()->designer().isNull());
        }
    }
}

// Three ways to be no project: well-formed XML with another document element, XML that breaks off,
// and a file that does not exist. The first two must leave different messages in the log.
TEST_F(ProjectFixture, AFileThatIsNoProjectFailsTheLoad)
{
    const QString settingsFile = path("Settings.at");
    QDomDocument xml;
    xml.appendChild(xml.createElement("Settings"));
    ASSERT_TRUE(WriteXml(settingsFile, xml));
    const QString garbage = path("garbage.at");
    {
        // The inner block ends the life of the QFile, which closes it and writes out its buffer
        // before the load reads the file.
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Project><Venue>");
    }

    LogCapture log;
    EXPECT_FALSE(document()->Load(settingsFile));
    EXPECT_TRUE(log.contains("Unable to find Project element in project"));
    EXPECT_FALSE(document()->Load(garbage));
    EXPECT_TRUE(log.contains("Unable to read project file"));
    EXPECT_FALSE(document()->Load(path("missing.at")));
    EXPECT_TRUE(document()->fileName().isEmpty());
}

// The file text with a chain of `levels` plain nodes nested under the venue root.
QByteArray WithNestedNodes(const QByteArray& project, int levels)
{
    // Opens one level. The name "n" differs from the root's, so the root can still be found by its
    // text.
    const QByteArray open = "<Node><Name>n</Name><Children>";
    // The innermost node has no Children element, so it is added once between levels - 1 openings
    // and as many closings. For 3 levels that is two openings, the leaf and two closings. The
    // count is meant to be at least 1.
    const QByteArray chain = open.repeated(levels - 1) + "<Node><Name>n</Name></Node>"
                             + QByteArray("</Children></Node>").repeated(levels - 1);
    QByteArray out = project;
    // The chain is placed right after the root's name, where the writer puts the Children element
    // too. replace() changes every match, so the text must occur once, as it does in an empty
    // project.
    return out.replace("<Name>Venue root</Name>", "<Name>Venue root</Name><Children>" + chain + "</Children>");
}

// Two separate limits are tested, one on the elements of the file and one on the levels of the
// tree. Each must end in an ordinary failed load with its own message, not in exhausted stack
// space.
TEST_F(ProjectFixture, ProjectsNestedTooDeepAreRefusedNotOverflowed)
{
    const QString empty = path("empty.at");
    ASSERT_TRUE(document()->Save(empty));
    const QByteArray project = readFile(empty);
    // Were this text absent, the replacement would do nothing and each row would load the same
    // empty project. Stopping here points to the real cause.
    ASSERT_TRUE(project.contains("<Name>Venue root</Name>"));

    // A node n levels down lies 2n + 2 elements deep in the file (Project, Venue,
    // then a node element and its Children element per level) and its keys one
    // deeper: 200 levels make 403 elements, 240 make 483, both within the 500 the
    // file reader takes; 10,000 levels make 20,003.
    struct Case { int levels; bool loads; const char* logged; };
    // The first row sits exactly on the tree's limit and must load. The second passes the file
    // reader but is too deep for the tree, and the third is already stopped by the file reader.
    const Case cases[] = {
        {Node::kMaxDepth, true, nullptr},
        {240, false, "the tree would be deeper than 200 levels"},
        {10000, false, "elements nested deeper than 500 levels"},
    };
    const QString file = path("deep.at");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.levels);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(WithNestedNodes(project, c.levels));
        // The file object lives until the end of the loop body, so it has to be closed by hand
        // before the document reads the file.
        out.close();
        LogCapture log;
        EXPECT_EQ(document()->Load(file), c.loads);
        if (c.logged)
        {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // TreeSize counts the root: 200 levels give 201 nodes, and a refused file leaves the root
        // alone, which gives 1.
        EXPECT_EQ(root()->TreeSize(), c.loads ? c.levels + 1 : 1);
        EXPECT_EQ(document()->fileName().isEmpty(), !c.loads);
    }

    // The deepest tree allowed saves and loads again.
    project_test::ResetDocument();
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(WithNestedNodes(project, Node::kMaxDepth));
    }
    ASSERT_TRUE(document()->Load(file));
    const QString again = path("again.at");
    // Saving has to cope with the full depth as well. If the writer allowed fewer levels than the
    // reader, such a project could be opened but not stored again.
    ASSERT_TRUE(document()->Save(again));
    ASSERT_TRUE(document()->Load(again));
    EXPECT_EQ(root()->TreeSize(), Node::kMaxDepth + 1);
}

// The place is the root's name followed by the child's position counted from 1. In both rows the
// faulty element is the second child, hence "Venue root/2".
TEST_F(ProjectFixture, TheLogNamesTheNodeThatFailedAndItsPlace)
{
    root()->AddChild(MakeQuad("Stage", 1.0));
    root()->AddChild(MakeQuad("Floor", 2.0));
    const QString good = path("good.at");
    ASSERT_TRUE(document()->Save(good));

    struct Case
    {
        const char* what;
        std::function<void(QDomDocument&, QDomElement&)> damage; // gets the venue root's Children
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"unknown type", [](QDomDocument& xml, QDomElement& children) {
             children.insertAfter(xml.createElement("Speaker"), children.firstChildElement());
         },
         "Unknown node type Speaker at Venue root/2"},
        {"surface without colour", [](QDomDocument&, QDomElement& children) {
             QDomElement quad = children.lastChildElement();
             quad.removeChild(quad.firstChildElement("Color"));
         },
         "Unable to read QuadNode at Venue root/2"},
    };
    const QString file = path("damaged.at");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QDomDocument xml = ReadXml(good);
        // A handle into xml, so the damage done through it ends up in the file written below.
        QDomElement children =
            xml.documentElement().firstChildElement("Venue").firstChildElement().firstChildElement("Children");
        c.damage(xml, children);
        ASSERT_TRUE(WriteXml(file, xml));
        LogCapture log;
        EXPECT_FALSE(document()->Load(file));
        EXPECT_TRUE(log.contains(c.logged));
    }
}

// A surface value that is not finite never reaches the file: the setters refuse it,
// and one that got in another way is written as its default, so the file loads.
TEST_F(ProjectFixture, NonFiniteSurfaceValuesNeverMakeAFileUnloadable)
{
    // The rows take two routes. Setters must drop the value in silence and keep the old one, while
    // values passed to the constructor stay in the node until saving logs them and writes a
    // default.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Only y is not a number, yet the whole point is refused or replaced: x and z must not be
    // taken over alone.
    const math::Vec3 bad(1.0, nan, 2.0);
    // Passes its arguments through the constructor, which takes them unchecked, so a non-finite
    // number gets into the node without meeting a setter.
    const auto quadWith = [](const math::Vec3& p1, double height, double rotation) {
        return std::make_shared<QuadNode>("Odd", p1, math::Vec3(4, 0, 0), math::Vec3(4, 3, 0), math::Vec3(0, 3, 0),
                                          QColor(1, 2, 3, 255), height, rotation);
    };
    const auto corners = [](const QuadNode& q) {
        return std::vector<math::Vec3>{q.p1(), q.p2(), q.p3(), q.p4()};
    };
    // Compares exactly, with no tolerance. A corner holding nan would equal nothing, not even
    // itself, and so fail the check.
    const auto same = [](const math::Vec3& a, const math::Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };

    struct Case
    {
        const char* what;
        std::function<std::shared_ptr<QuadNode>()> make;
        const char* logged; // on saving; nullptr: nothing
        // Receives the surface after a save and a load, so it sees what the file preserved and not
        // what the node held in memory.
        std::function<void(const QuadNode&)> check; // on the loaded surface
    };
    const std::vector<Case> cases = {
        {"corners set to non-finite points",
         [&] {
             auto q = MakeQuad("Stage", 1.0);
             q->setP1(bad);
             q->setP2(math::Vec3(inf, 0, 0));
             q->setP3(math::Vec3(0, 0, -inf));
             q->setP4(bad);
             return q;
         },
         nullptr,
         [&](const QuadNode& q) {
             // The corners MakeQuad gave the surface. They must come back unchanged, including
             // 0.1234567 with all its digits.
             const std::vector<math::Vec3> expected = {math::Vec3(0, 0, 0), math::Vec3(4, 0, 0),
                                                       math::Vec3(4, 3, 0.5), math::Vec3(0.1234567, 3, 0)};
             const auto got = corners(q);
             for (std::size_t i = 0; i < 4; ++i)
                 EXPECT_TRUE(same(got[i], expected[i])) << "corner " << i + 1;
         }},
        {"listener height, rotation and transform set to non-finite values",
         [&] {
             auto q = MakeQuad("Stage", 1.0);
             q->setListenerHeight(nan);
             q->setRotation(inf);
             // A fresh matrix is the identity, so one bad entry makes the rest look harmless. The
             // setter refuses all of it, and the old translation of 1 and -2 stays.
             math::Mat4 m;
             m(0, 3) = nan;
             q->setTransform(m);
             return q;
         },
         nullptr,
         [](const QuadNode& q) {
             EXPECT_EQ(q.listenerHeight(), 1.2);
             EXPECT_EQ(q.rotation(), 0.75);
             EXPECT_EQ(q.transform()(0, 3), 1.0); // the translation of MakeQuad
             EXPECT_EQ(q.transform()(1, 3), -2.0);
         }},
        {"a corner not finite from the start", [&] { return quadWith(bad, 1.5, 0.0); }, "Property P1 is not a finite number",
         [&](const QuadNode& q) { EXPECT_TRUE(same(q.p1(), math::Vec3(0, 0, 0))); }},
        {"a listener height not finite from the start", [&] { return quadWith(math::Vec3(), -inf, 0.0); },
         "Property ListenerHeight is not a finite number", [](const QuadNode& q) { EXPECT_EQ(q.listenerHeight(), 1.0); }},
        {"a rotation not finite from the start", [&] { return quadWith(math::Vec3(), 1.5, nan); },
         "Property RotationZ is not a finite number", [](const QuadNode& q) { EXPECT_EQ(q.rotation(), 0.0); }},
        {"a transform without an inverse",
         [&] {
             auto q = quadWith(math::Vec3(), 1.5, 0.0);
             math::Mat4 flat;
             flat(2, 2) = 0.0; // squashes z: finite, but no inverse
             // The setter takes this matrix because its entries are finite. It is found unusable
             // on saving, which logs it, and the surface loads with the identity.
             q->setTransform(flat);
             return q;
         },
         "Property Transform of Odd is no usable transform",
         [](const QuadNode& q) { EXPECT_EQ(PhysicalNode::MatrixToText(q.transform()), PhysicalNode::MatrixToText(math::Mat4())); }},
        {"a transform whose inverse needs more than six digits",
         [&] {
             auto q = quadWith(math::Vec3(), 1.5, 0.0);
             math::Mat4 shear;
             // The inverse depends on the eighth digit. Rounded to six digits, both rows read (1,
             // 1), the determinant becomes 0, and the reader would have a matrix without an
             // inverse.
             shear(0, 1) = 1.0000001; // rows (1, 1.0000001) and (1, 1): determinant -1e-7,
             shear(1, 0) = 1.0;       // which six digits (1, 1) twice would lose
             q->setTransform(shear);
             return q;
         },
         nullptr,
         [](const QuadNode& q) {
             EXPECT_EQ(PhysicalNode::MatrixToText(q.transform()), "| 1 1.0000001 0 0 || 1 1 0 0 || 0 0 1 0 || 0 0 0 1 |");
         }},
    };

    const QString file = path("surface.at");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        project_test::ResetDocument();
        // Added first, because the checks after the load take the front child to be the surface
        // under test.
        root()->AddChild(c.make());
        // A plain physical node refuses a non-finite transform as well.
        auto physical = PhysicalNode::FromPropertyMap({{"Name", "Frame"}, {"Transform", PhysicalNode::MatrixToText(math::Mat4())}});
        ASSERT_NE(physical, nullptr);
        math::Mat4 m;
        m(1, 1) = inf;
        // The frame starts from the identity, so entry (1, 1) must still be 1 after the refusal.
        // The node then goes into the same file and must not stop it from loading.
        physical->setTransform(m);
        EXPECT_EQ(physical->transform()(1, 1), 1.0);
        root()->AddChild(physical);

        LogCapture log;
        // Saving succeeds even when a value had to be replaced; the log line is the only sign of
        // it.
        ASSERT_TRUE(document()->Save(file));
        if (c.logged)
        {
            EXPECT_TRUE(log.contains(c.logged));
        }
        ASSERT_TRUE(document()->Load(file));
        ASSERT_EQ(root()->children().size(), 2u);
        // The cast checks that the node came back with its own type and not as a plain one. The
        // assertion below must come before the pointer is used.
        const auto loaded = std::dynamic_pointer_cast<QuadNode>(root()->children().front());
        ASSERT_NE(loaded, nullptr);
        c.check(*loaded);
    }
}

namespace {

// Every stored setting, numbers in the shortest form that reads back exactly (so
// that -0 and 0, or two neighbouring doubles, differ).
QString SettingsState(const ProjectSettings& s)
{
    // Six-digit output would make neighbouring doubles look alike and hide a small change made by
    // the file. Here -0.0 gives "-0" and 0.0 gives "0".
    const auto n = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    // Once joined, a null text and an empty one look the same, so this state does not tell them
    // apart. Autocalculation is left out because the file does not store it.
    QStringList parts = {s.designer(), s.version(), s.venue(), s.notes(),
                         QString::number(s.airAbsorptionEnabled()), n(s.temperature()), n(s.humidity())};
    for (int i = 0; i < 4; ++i)
    {
        const auto view = static_cast<ProjectSettings::View>(i);
        const math::Vec3 t = s.viewCameraTranslation(view);
        parts << n(s.viewZoom(view)) << n(t.x) << n(t.y) << n(t.z);
    }
    parts << QString::number(s.zoomIsPaired(ProjectSettings::VenueTab))
          << QString::number(s.zoomIsPaired(ProjectSettings::SpeakerTab)) << QString::number(s.splVisible())
          << QString::number(s.splOctaveMode()) << n(s.splFrequencyCenter()) << n(s.splLowValue())
          << n(s.splHighValue()) << QString::number(s.splAutoAdjustRange()) << QString::number(s.splRelative())
          << n(s.splResolution()) << QString::number(s.throwLinesVisible()) << n(s.earHeight());
    return parts.join(QLatin1Char('|'));
}

} // namespace

// Whatever a setter takes, the project saves and opens again exactly as it was; what
// the file could not give back, the setter refuses (or, for texts, stores in the form
// the file can hold).
TEST_F(ProjectFixture, EverySettingTheModelTakesSurvivesSaveAndLoadExactly)
{
    // Each value is given to each numeric setter, whether it makes sense there or not. The rule
    // tested is not which values are accepted, but that whatever the model holds afterwards
    // survives the file.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Mixes non-finite and huge numbers, both zeros, the smallest positive double, values at or
    // near the accepted limits such as 48.9, 100 and 132, and 1.4070312500000001, which needs all
    // 17 digits to read back exactly.
    const std::vector<double> numbers = {nan,  inf,   -inf, 1e308, -1e308, -0.0, 0.0,       tiny, 1e-300,
                                         0.1,  0.5,   2.0,  36.0,  48.9,   -17.8, 21.123456789, 99.99, 100.0,
                                         132.0, 1000.0, 16000.0, 1.4070312500000001};
    using Setter = std::function<void(ProjectSettings&, double)>;
    // The last two rows turn the number into an enum value. fmod(v, 2e9) first brings it into the
    // range of int, whose largest value is 2147483647, because converting a larger double to int
    // is undefined in C++. Non-finite values are swapped for the smallest or largest int.
    const std::vector<std::pair<const char*, Setter>> numberSetters = {
        {"temperature", [](ProjectSettings& s, double v) { s.setTemperature(v); }},
        {"humidity", [](ProjectSettings& s, double v) { s.setHumidity(v); }},
        {"zoom", [](ProjectSettings& s, double v) { s.setViewZoom(ProjectSettings::SpeakerSideView, v); }},
        {"camera x", [](ProjectSettings& s, double v) { s.setViewCameraTranslation(ProjectSettings::VenuePlanView, math::Vec3(v, 1.0, 2.0)); }},
        {"camera z", [](ProjectSettings& s, double v) { s.setViewCameraTranslation(ProjectSettings::SpeakerPlanView, math::Vec3(1.0, 2.0, v)); }},
        {"frequency", [](ProjectSettings& s, double v) { s.setSplFrequencyCenter(v); }},
        {"low", [](ProjectSettings& s, double v) { s.setSplLowValue(v); }},
        {"high", [](ProjectSettings& s, double v) { s.setSplHighValue(v); }},
        {"resolution", [](ProjectSettings& s, double v) { s.setSplResolution(v); }},
        {"ear height", [](ProjectSettings& s, double v) { s.setEarHeight(v); }},
        // Counts and indexes far outside what exists.
        {"octave mode", [](ProjectSettings& s, double v) { s.setSplOctaveMode(static_cast<SplTypes::Mode>(std::isfinite(v) ? static_cast<int>(std::fmod(v, 2e9)) : std::numeric_limits<int>::min())); }},
        {"zoom of view v", [](ProjectSettings& s, double v) { s.setViewZoom(static_cast<ProjectSettings::View>(std::isfinite(v) ? static_cast<int>(std::fmod(v, 2e9)) : std::numeric_limits<int>::max()), 10.0); }},
    };
    QString longName(10000, QLatin1Char('x'));
    // One character outside ASCII in the middle of 10,000, so the length in UTF-8 bytes is 10,001
    // and differs from the number of characters.
    longName[5000] = QChar(0x00E9);
    // Includes control characters, all three line endings, text of blanks alone, halves of
    // surrogate pairs and a literal "&amp;" that must not be decoded twice. The literal with \x01
    // is split because a following "b" would otherwise be read as part of the hex number.
    const std::vector<QString> texts = {
        QString(), QString(""), longName, QStringLiteral("a\x01" "b\x1f" "c\x7f"), QStringLiteral("line\r\nnext\rlast"),
        QStringLiteral("  \t\n "), QStringLiteral(" padded "), QStringLiteral("Ada <&amp; Co> \"quoted\" 'x'"),
        QString(QChar(0xD800)) + "lone" + QChar(0xDC00), QString(QChar(0xFFFE)) + QChar(0xFFFF) + "z",
        QStringLiteral("B\u00fchne S\u00fcd \u2013 \u6771 \U0001F3B5")};
    using TextSetter = std::function<void(ProjectSettings&, const QString&)>;
    const std::vector<std::pair<const char*, TextSetter>> textSetters = {
        {"designer", [](ProjectSettings& s, const QString& v) { s.setDesigner(v); }},
        {"version", [](ProjectSettings& s, const QString& v) { s.setVersion(v); }},
        {"venue", [](ProjectSettings& s, const QString& v) { s.setVenue(v); }},
        {"notes", [](ProjectSettings& s, const QString& v) { s.setNotes(v); }},
    };

    ProjectSettings& s = *document()->projectSettings();
    const QString file = path("extreme.at");
    // Resets, sets one value, saves, resets again and loads, then saves a second time. An ASSERT
    // inside the lambda leaves the lambda alone, so one failed combination does not stop the
    // others.
    const auto roundTrip = [&](const std::string& what, const std::function<void()>& set) {
        SCOPED_TRACE(what);
        project_test::ResetDocument();
        const QString before = SettingsState(s);
        set();
        // The state is taken after the setter, so the comparison is with what the model kept and
        // not with the value passed in. For a refused value this is the default state.
        const QString set_ = SettingsState(s);
        ASSERT_TRUE(document()->Save(file));
        QFile raw(file);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray first = raw.readAll();
        raw.close();
        // Puts the defaults back, so a setting the load skips shows up as a difference instead of
        // still holding its value.
        project_test::ResetDocument();
        ASSERT_TRUE(document()->Load(file));
        EXPECT_EQ(SettingsState(s).toStdString(), set_.toStdString()) << "before: " << before.toStdString();
        // And a second save writes the same file.
        ASSERT_TRUE(document()->Save(file));
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        // Comparing bytes also catches a value that reads back equal but is written another way
        // the second time, which would change the file on each save.
        EXPECT_EQ(raw.readAll(), first);
    };
    // 12 setters with 22 numbers make 264 round trips. The trace prints 17 digits, enough to
    // identify any double exactly.
    for (const auto& named : numberSetters)
        for (const double value : numbers)
            roundTrip(std::string(named.first) + " = " + QString::number(value, 'g', 17).toStdString(),
                      [&] { named.second(s, value); });
    // Only the first 20 characters go into the trace, so that the text of 10,000 does not flood a
    // failure message.
    for (const auto& named : textSetters)
        for (const QString& text : texts)
            roundTrip(std::string(named.first) + " = '" + text.left(20).toStdString() + "'",
                      [&] { named.second(s, text); });
    // Both values are needed, since air absorption is off by default and the other switches are
    // on. With just one of them, some switches would stay at their default and prove nothing.
    for (const bool on : {true, false})
    {
        roundTrip("switches " + std::to_string(on), [&] {
            s.setAirAbsorptionEnabled(on);
            s.setZoomIsPaired(ProjectSettings::VenueTab, on);
            // A tab number far outside the two that exist. Setting it must leave the rest of the
            // state such that it still saves and loads unchanged.
            s.setZoomIsPaired(static_cast<ProjectSettings::Tab>(1 << 30), on);
            s.setSplVisible(on);
            s.setSplAutoAdjustRange(on);
            s.setSplRelative(on);
            s.setThrowLinesVisible(on);
        });
    }
}
