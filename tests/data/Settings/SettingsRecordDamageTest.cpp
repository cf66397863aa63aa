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
        {"the record's '<' lost", "    UI>\n" + toolbar + theme + "    </UI>\n"},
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
