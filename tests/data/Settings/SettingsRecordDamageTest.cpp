// A settings file as the program writes it, one record to an indented line, whose
// UI record is damaged in a way that leaves its markup without a proper end: the
// damaged record is the only one lost, wherever it stands among the others, and it
// is named once.
#include "src/data/Settings/AppSettingsImpl.h"
#include "support/LogCapture.h"
#include "support/SettingsTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace orvale;

namespace {

class SettingsRecordDamageTest : public test::SettingsTestFolder
{
};

} // namespace

TEST_F(SettingsRecordDamageTest, AnUnendedRecordCostsThatRecordOnlyWhereverItStands)
{
    const QByteArray before = "    <orvale__AboutDialog>\n        <ScreenNumber>1</ScreenNumber>\n"
                              "    </orvale__AboutDialog>\n"
                              "    <Logging>\n        <LogFilesToKeep>3</LogFilesToKeep>\n    </Logging>\n";
    const QByteArray after = "    <Units>\n        <Measurement>Imperial</Measurement>\n    </Units>\n";
    const QByteArray toolbar = "        <ToolbarPosition>Right</ToolbarPosition>\n";
    const QByteArray theme = "        <Theme>Night</Theme>\n";
    const QByteArray ui = "    <UI>\n" + toolbar + theme + "    </UI>\n";
    // Each damaged UI record would dock the toolbars right and make the theme dark.
    struct Case
    {
        const char* name;
        QByteArray record;
    };
    const Case cases[] = {
        {"end tag deleted", "    <UI>\n" + toolbar + theme},
        {"unterminated quote in the record's start tag", "    <UI a=\"1>\n" + toolbar + theme + "    </UI>\n"},
        {"unterminated quote in an inner tag", "    <UI>\n" + toolbar + "        <Theme a=\"1>Night</Theme>\n    </UI>\n"},
        {"unclosed comment", "    <UI>\n" + toolbar + "        <!-- was Day\n" + theme + "    </UI>\n"},
        {"unclosed CDATA section", "    <UI>\n" + toolbar + "        <Theme><![CDATA[Night</Theme>\n    </UI>\n"},
        {"the start tag's '>' lost", "    <UI\n" + toolbar + theme + "    </UI>\n"},
        {"two end tags swapped", "    <UI>\n" + toolbar + "        <Theme>Night</UI></Theme>\n"},
        {"stray '<' in an inner text", "    <UI>\n        <ToolbarPosition>Right < </ToolbarPosition>\n" + theme + "    </UI>\n"},
        {"stray '<' in the record's text", "    <UI>\n" + toolbar + theme + "        Right < </UI>\n"},
        {"stray '<' before the record's end tag",
         "    <UI>\n        <ToolbarPosition>Right</ToolbarPosition>< </UI>\n"},
    };
    enum Position { First, Middle, Last };
    for (const Case& c : cases)
    {
        for (const Position position : {First, Middle, Last})
        {
            SCOPED_TRACE(std::string(c.name) + (position == First ? ", first" : position == Middle ? ", middle" : ", last"));
            QByteArray records;
            if (position == First)
                records = c.record + before + after;
            else if (position == Middle)
                records = before + c.record + after;
            else
                records = before + after + c.record;
            const QByteArray content = "<Settings Version=\"1\">\n" + records + "</Settings>\n";
            // The same file with the record whole is read whole: the damage is all there is.
            writeSettings(QByteArray(content).replace(c.record, ui));
            ASSERT_EQ(std::make_unique<AppSettings::Impl>()->GetUiSettings()->getTheme(), UiTypes::Night);

            QFile::remove(settingsPath() + ".bad");
            writeSettings(content);
            test::LogCapture capture;
            const auto settings = std::make_unique<AppSettings::Impl>();
            const auto lines = capture.lines();
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find("(E): Settings record ") != std::string::npos; }),
                      1);
            EXPECT_TRUE(capture.contains("(E): Settings record UI could not be read"));
            EXPECT_FALSE(capture.contains("Unable to read settings file"));
            EXPECT_EQ(settings->GetUiSettings()->getToolbarPosition(), UiTypes::Top);
            EXPECT_EQ(settings->GetUiSettings()->getTheme(), UiTypes::Day);
            EXPECT_EQ(settings->GetWindowSettings("orvale__AboutDialog").screenNumber(), 1);
            EXPECT_EQ(settings->GetLoggingSettings()->getLogFilesToKeep(), 3);
            EXPECT_EQ(settings->GetUnitSettings()->getMeasurementUnits(), UnitSettings::Imperial);

            QString keptAs;
            QStringList lost;
            ASSERT_TRUE(settings->KeepUnreadableFile(&keptAs, &lost));
            EXPECT_EQ(lost, QStringList{"UI"});
            EXPECT_EQ(readFile(keptAs), content);
        }
    }
}

// A line of text between two records, or before the first or after the last, costs no
// record: every setting keeps its value, no record is named, the log says which line
// was left out, and the file is kept aside and written again without it, with nothing
// for the user to be told.
TEST_F(SettingsRecordDamageTest, TextBetweenRecordsCostsNoRecordWhereverItStands)
{
    const QByteArray records[] = {
        "    <orvale__AboutDialog>\n        <ScreenNumber>1</ScreenNumber>\n    </orvale__AboutDialog>\n",
        "    <Logging>\n        <LogFilesToKeep>3</LogFilesToKeep>\n    </Logging>\n",
        "    <UI>\n        <ToolbarPosition>Right</ToolbarPosition>\n        <Theme>Night</Theme>\n    </UI>\n",
        "    <Units>\n        <Measurement>Imperial</Measurement>\n    </Units>\n",
    };
    struct Case
    {
        const char* name;
        QByteArray line;
    };
    const Case cases[] = {
        {"a bare ampersand", "  a & b\n"},
        {"a bare ampersand at the records' indentation", "    a & b\n"},
        {"an undeclared entity", "  &nbsp;\n"},
        {"a NUL byte", "  " + QByteArray(1, '\0') + "\n"},
        {"text with a stray '<'", "  garbage & < \n"},
        {"a lone '<'", "  <\n"},
    };
    const auto expectEverySetting = [](const AppSettings::Impl& settings) {
        EXPECT_EQ(settings.GetWindowSettings("orvale__AboutDialog").screenNumber(), 1);
        EXPECT_EQ(settings.GetLoggingSettings()->getLogFilesToKeep(), 3);
        EXPECT_EQ(settings.GetUiSettings()->getToolbarPosition(), UiTypes::Right);
        EXPECT_EQ(settings.GetUiSettings()->getTheme(), UiTypes::Night);
        EXPECT_EQ(settings.GetUnitSettings()->getMeasurementUnits(), UnitSettings::Imperial);
    };
    for (const Case& c : cases)
    {
        // Before the first record, between each two, after the last.
        for (int position = 0; position <= 4; ++position)
        {
            SCOPED_TRACE(std::string(c.name) + ", before record " + std::to_string(position));
            QByteArray content = "<Settings Version=\"1\">\n";
            for (int i = 0; i < 4; ++i)
                content += (i == position ? c.line : QByteArray()) + records[i];
            content += (position == 4 ? c.line : QByteArray()) + "</Settings>\n";
            const int line = content.left(content.indexOf(c.line)).count('\n') + 1;

            QFile::remove(settingsPath() + ".bad");
            writeSettings(content);
            test::LogCapture capture;
            const auto settings = std::make_unique<AppSettings::Impl>();
            expectEverySetting(*settings);
            EXPECT_FALSE(capture.contains("(E): Settings record "));
            EXPECT_FALSE(capture.contains("Unable to read settings file"));
            EXPECT_TRUE(capture.contains("(E): Text outside the records of " + settingsPath().toStdString()
                                         + " left out: " + std::to_string(c.line.trimmed().size())
                                         + " byte(s) from line " + std::to_string(line) + " to line "
                                         + std::to_string(line)));

            QString keptAs;
            QStringList lost;
            EXPECT_FALSE(settings->KeepUnreadableFile(&keptAs, &lost));
            EXPECT_EQ(lost, QStringList());
            EXPECT_EQ(readFile(settingsPath() + ".bad"), content);
            EXPECT_TRUE(capture.contains("(E): Settings file kept as " + settingsPath().toStdString()
                                         + ".bad and written again without the text between its records"));
            // Written again clean: the next start reads it whole.
            capture.clear();
            const auto again = std::make_unique<AppSettings::Impl>();
            expectEverySetting(*again);
            EXPECT_FALSE(capture.contains("(E): "));
            EXPECT_FALSE(again->KeepUnreadableFile(&keptAs, &lost));
        }
    }
}

// A comment inside a record ends where the reader ends it: lines in it that look like
// records of their own (start and end tags at the records' indentation) are part of
// it, so that damage elsewhere in the file costs the damaged record only.
TEST_F(SettingsRecordDamageTest, ARecordLineInsideAClosedCommentIsNoRecordBoundary)
{
    const QByteArray content = "<Settings Version=\"1\">\n"
                               "    <UI>\n"
                               "        <!-- before the change:\n"
                               "    </UI>\n"
                               "    <Units>\n"
                               "        <Measurement>Metric</Measurement>\n"
                               "    </Units>\n"
                               "        -->\n"
                               "        <ToolbarPosition>Right</ToolbarPosition>\n"
                               "        <Theme>Night</Theme>\n"
                               "    </UI>\n"
                               "    <Logging>\n"
                               "        <LogFilesToKeep>3</LogFilesToKeep>\n"
                               "    <Units>\n"
                               "        <Measurement>Imperial</Measurement>\n"
                               "    </Units>\n"
                               "</Settings>\n";
    writeSettings(content);
    test::LogCapture capture;
    const auto settings = std::make_unique<AppSettings::Impl>();
    EXPECT_EQ(settings->GetUiSettings()->getToolbarPosition(), UiTypes::Right);
    EXPECT_EQ(settings->GetUiSettings()->getTheme(), UiTypes::Night);
    EXPECT_EQ(settings->GetUnitSettings()->getMeasurementUnits(), UnitSettings::Imperial);
    EXPECT_EQ(settings->GetLoggingSettings()->getLogFilesToKeep(), 10);
    QString keptAs;
    QStringList lost;
    ASSERT_TRUE(settings->KeepUnreadableFile(&keptAs, &lost));
    EXPECT_EQ(lost, QStringList{"Logging"});
}

// Damage costs only the records it lies in, and the warning names exactly those: text
// or markup that holds no setting, before, between or after the records, costs
// nothing; a record's damage costs that record wherever it stands, judged alone or in
// a run; damage that cannot be placed in one record (a tag off the records'
// indentation or after text, a record whose '<' was lost) refuses the whole file,
// which is kept and told as a file that cannot be read. Every value of the five
// records is checked, and every name.
TEST_F(SettingsRecordDamageTest, DamageCostsOnlyTheDamagedRecordsAndTheWarningNamesExactlyThem)
{
    enum Record { Window, Logging, Ui, Units, Dsp, kRecords };
    const QByteArray good[kRecords] = {
        "    <orvale__MainWindow>\n        <ScreenNumber>1</ScreenNumber>\n"
        "        <ScreenXPosition>10</ScreenXPosition>\n    </orvale__MainWindow>\n",
        "    <Logging>\n        <LogFilesToKeep>3</LogFilesToKeep>\n    </Logging>\n",
        "    <UI>\n        <ToolbarPosition>Right</ToolbarPosition>\n        <Theme>Night</Theme>\n    </UI>\n",
        "    <Units>\n        <Measurement>Imperial</Measurement>\n        <Temperature>F</Temperature>\n    </Units>\n",
        "    <DspLink>\n        <Port>10100</Port>\n    </DspLink>\n",
    };
    const QByteArray head = "<Settings Version=\"1\">\n";
    const QByteArray tail = "</Settings>\n";
    // The good file with some records replaced and lines put before some.
    struct Edit
    {
        std::map<int, QByteArray> records; // replaced
        std::map<int, QByteArray> before;  // put before the record (kRecords: before the root's end tag)
    };
    const auto file = [&](const Edit& edit) {
        QByteArray content = head;
        for (int r = 0; r <= kRecords; ++r)
        {
            if (edit.before.count(r) != 0)
                content += edit.before.at(r);
            if (r < kRecords)
                content += edit.records.count(r) != 0 ? edit.records.at(r) : good[r];
        }
        return content + tail;
    };
    const QByteArray unitsWithAmpersand =
        "    <Units>\n        <Measurement>Imperial & co</Measurement>\n        <Temperature>F</Temperature>\n"
        "    </Units>\n";
    const QByteArray uiUnended = "    <UI>\n        <ToolbarPosition>Right</ToolbarPosition>\n        <Theme>Night</Theme>\n";
    const QByteArray loggingUnended = "    <Logging>\n        <LogFilesToKeep>3</LogFilesToKeep>\n";
    const QByteArray dspWithAmpersand = "    <DspLink>\n        <Port>10100 &</Port>\n    </DspLink>\n";
    constexpr bool kRefused = true;
    struct Case
    {
        std::string name;
        QByteArray content;
        std::set<int> reset; // the records read as their defaults
        QStringList named;   // in the warning
        bool refused = false;
    };
    std::vector<Case> cases = {
        // The records' indentation is that of the records, never of what stands before them.
        {"words before the first record, damage in Units", file({{{Units, unitsWithAmpersand}}, {{Window, "  garbage\n"}}}),
         {Units}, {"Units"}},
        {"a line of words before the first record, damage in Units",
         file({{{Units, unitsWithAmpersand}}, {{Window, "  my old settings\n"}}}), {Units}, {"Units"}},
        {"a comment at column 0 first, UI's end tag missing",
         file({{{Ui, uiUnended}}, {{Window, "<!-- saved by hand -->\n"}}}), {Ui}, {"UI"}},
        {"a comment at column 2 first, UI's end tag missing",
         file({{{Ui, uiUnended}}, {{Window, "  <!-- saved by hand -->\n"}}}), {Ui}, {"UI"}},
        {"two words before the first record, Logging's end tag missing",
         file({{{Logging, loggingUnended}}, {{Window, "  x y\n"}}}), {Logging}, {"Logging"}},
        {"the first record's start tag without its '>'",
         file({{{Window, "    <orvale__MainWindow\n        <ScreenNumber>1</ScreenNumber>\n"
                         "        <ScreenXPosition>10</ScreenXPosition>\n    </orvale__MainWindow>\n"}},
               {}}),
         {Window}, {"orvale__MainWindow"}},
        // Text or markup that holds no setting costs nothing, wherever it stands.
        {"a line of words between two records", file({{}, {{Ui, "    lorem ipsum & co\n"}}}), {}, {}},
        {"a word between two records, damage in DspLink",
         file({{{Dsp, dspWithAmpersand}}, {{Units, "    garbage\n"}}}), {Dsp}, {"DspLink"}},
        {"a '<' and a colon between two records", file({{}, {{Ui, "  <:\n"}}}), {}, {}},
        {"a closed comment holding \"--\" between two records",
         file({{}, {{Units, "    <!-- old -- value -->\n"}}}), {}, {}},
        {"words after the root's end tag", file({}) + "my old settings & more\n", {}, {}},
        {"a declaration after the last record", file({{}, {{kRecords, "    <?xml version=\"1.0\"?>\n"}}}), {}, {}},
        // Damage that cannot be placed in one record refuses the whole file.
        {"a broken tag at column 0 before the first record", file({{}, {{Window, "<a\n"}}}), {}, {}, kRefused},
        {"a record whose '<' and indentation were lost",
         file({{{Ui, "UI><ToolbarPosition>Right</ToolbarPosition><Theme>Night</Theme></UI>\n"}}, {}}), {}, {},
         kRefused},
        {"a one-line record whose '<' and indentation were lost, after Logging",
         file({{{Ui, "UI>Night</UI>\n"}}, {}}), {}, {}, kRefused},
        {"a record whose '<' was lost", file({{{Ui, "    UI>\n        <ToolbarPosition>Right</ToolbarPosition>\n"
                                                      "        <Theme>Night</Theme>\n    </UI>\n"}},
                                             {}}),
         {}, {}, kRefused},
        {"a stray end tag on a line of its own", file({{}, {{Units, "    </UI>\n"}}}), {}, {}, kRefused},
    };
    // Two records each refused alone but well-formed together (one left open, the other
    // closing it), with none to eight good records before them, and damage in DspLink:
    // each is judged alone wherever it stands, so both are named, Units with them.
    for (int before = 0; before <= 8; ++before)
    {
        QByteArray keys;
        for (int i = 0; i < before; ++i)
            keys += "    <Key" + QByteArray::number(i) + ">1</Key" + QByteArray::number(i) + ">\n";
        cases.push_back({"a record left open before another that closes it",
                         file({{{Units, ""}, {Dsp, dspWithAmpersand}},
                               {{Window, keys + "    <Extra>\n    <Units>\n        <Measurement>Imperial</Measurement>\n"
                                               "    </Units></Extra>\n"}}}),
                         {Units, Dsp},
                         {"Extra", "Units", "DspLink"}});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name + "\n" + c.content.toStdString());
        QFile::remove(settingsPath() + ".bad");
        writeSettings(c.content);
        test::LogCapture capture;
        const auto settings = std::make_unique<AppSettings::Impl>();
        const auto isReset = [&](int record) { return c.refused || c.reset.count(record) != 0; };
        const WindowSettings window = settings->GetWindowSettings("orvale__MainWindow");
        EXPECT_EQ(window.screenNumber(), isReset(Window) ? 0 : 1);
        EXPECT_EQ(window.x(), isReset(Window) ? WindowSettings().x() : 10);
        EXPECT_EQ(settings->GetLoggingSettings()->getLogFilesToKeep(), isReset(Logging) ? 10 : 3);
        EXPECT_EQ(settings->GetUiSettings()->getToolbarPosition(), isReset(Ui) ? UiTypes::Top : UiTypes::Right);
        EXPECT_EQ(settings->GetUiSettings()->getTheme(), isReset(Ui) ? UiTypes::Day : UiTypes::Night);
        EXPECT_EQ(settings->GetUnitSettings()->getMeasurementUnits(),
                  isReset(Units) ? UnitSettings::Metric : UnitSettings::Imperial);
        EXPECT_EQ(settings->GetUnitSettings()->getTemperatureUnits(),
                  isReset(Units) ? UnitSettings::Celsius : UnitSettings::Fahrenheit);
        EXPECT_EQ(settings->GetDspPort(), isReset(Dsp) ? AppSettings::Impl::kDefaultDspPort : 10100);
        EXPECT_EQ(capture.contains("(E): Unable to read settings file"), c.refused);
        const auto lines = capture.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("(E): Settings record ") != std::string::npos; }),
                  c.named.size());

        QString keptAs;
        QStringList named;
        // A warning whenever a setting was reset; the file is kept aside whenever it was damaged.
        EXPECT_EQ(settings->KeepUnreadableFile(&keptAs, &named), c.refused || !c.named.isEmpty());
        EXPECT_EQ(named, c.named);
        EXPECT_EQ(readFile(settingsPath() + ".bad"), c.content);
    }
}
