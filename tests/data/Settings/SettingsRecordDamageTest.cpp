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
