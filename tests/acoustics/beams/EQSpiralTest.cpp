#include "acoustics/beams/EQRequestDataSpiral.h"
#include "acoustics/beams/EQRequestDataSpread.h"
#include "acoustics/beams/EQSpiral.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>

using namespace orvale::acoustics;

namespace {

// The boost of each point encodes its keys: incident * 10000 + open * 100 + distance.
std::unique_ptr<juce::XmlElement> makeTable()
{
    juce::String text = "<Root><Modules count=\"2\">";
    for (int incident : {0, 10})
    {
        text << "<IncidentAngle>" << incident << "\n";
        for (int open : {20, 30})
        {
            text << "<OpenAngle> " << open << " ";
            for (int distance : {5, 10})
            {
                text << "<Distance meter=\"" << distance << "\"><LowCutFreq>120</LowCutFreq><Tilt>2</Tilt>"
                     << "<BoostOrCut>" << (incident * 10000 + open * 100 + distance) << "</BoostOrCut></Distance>";
            }
            text << "</OpenAngle>";
        }
        text << "</IncidentAngle>";
    }
    text << "</Modules></Root>";
    auto xml = juce::parseXML(text);
    EXPECT_NE(xml, nullptr);
    return xml;
}

double boostAt(const EQSpiral& table, int modules, double incident, double open, double distance)
{
    EQRequestDataSpiral request(modules, incident, open, distance);
    return table.getCoeffcients(&request).boostOrCut;
}

} // namespace

TEST(EQSpiralTest, SnapsEachLevelToTheNearestKey)
{
    EQSpiral table;
    auto xml = makeTable();
    table.populateDataFromXML(xml.get());

    struct Case { double incident, open, distance, expected; };
    const Case cases[] = {
        {10, 30, 10, 103010},  // exact point
        {10, 25, 10, 103010},  // open angle halfway: the larger key
        {10, 24.9, 10, 102010},
        {10, 40, 10, 103010},  // above the last key
        {10, -7, 10, 102010},  // below the first key
        {4.9, 20, 5, 2005},    // incident angle nearer 0
        {5, 20, 5, 102005},    // incident angle halfway: 10
        {99, 20, 7.4, 102005}, // distance nearer 5
        {99, 20, 7.5, 102010},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.incident << "/" << c.open << "/" << c.distance);
        EXPECT_DOUBLE_EQ(boostAt(table, 2, c.incident, c.open, c.distance), c.expected);
    }

    EQRequestDataSpiral request(2, 0, 20, 5);
    const EQCoefficients c = table.getCoeffcients(&request);
    EXPECT_DOUBLE_EQ(c.lowCutFreq, 120.0);
    EXPECT_DOUBLE_EQ(c.tilt, 2.0);
}

TEST(EQSpiralTest, RequestsOutsideTheTableGiveZeros)
{
    EQSpiral table;
    auto xml = makeTable();
    table.populateDataFromXML(xml.get());

    EXPECT_EQ(boostAt(table, 1, 10, 30, 10), 0.0);
    EQRequestDataSpread spread(true, 10.0, 2);
    const EQCoefficients c = table.getCoeffcients(&spread);
    EXPECT_EQ(c.lowCutFreq, 0.0);
    EXPECT_EQ(c.tilt, 0.0);
    EXPECT_EQ(c.boostOrCut, 0.0);
    EXPECT_EQ(table.getCoeffcients(nullptr).boostOrCut, 0.0);

    EQSpiral empty;
    EXPECT_EQ(boostAt(empty, 2, 10, 30, 10), 0.0);
}

TEST(EQSpiralTest, NumbersTakeTheLeadingIntegerOfTheWholeText)
{
    EQSpiral table;
    // The incident angle's number runs straight into its child's text and
    // merges with it ("7" + "20" reads as 720); the open angle is separated by
    // a blank. A "Modules" without "count" is one module; a "Distance" without
    // "meter" sits at 0 m.
    auto xml = juce::parseXML(R"(<Root><Modules>
        <IncidentAngle>7<OpenAngle>20 <Distance><BoostOrCut>-3.5</BoostOrCut></Distance></OpenAngle></IncidentAngle>
      </Modules></Root>)");
    ASSERT_NE(xml, nullptr);
    table.populateDataFromXML(xml.get());

    EXPECT_DOUBLE_EQ(boostAt(table, 1, 720, 20, 0), -3.5);
    // 720 is the only incident key, so every incident angle snaps to it.
    EXPECT_DOUBLE_EQ(boostAt(table, 1, 7, 20, 100), -3.5);
}

TEST(EQSpiralTest, NullRootKeepsTheTableAndRepopulatingReplacesIt)
{
    EQSpiral table;
    auto xml = makeTable();
    table.populateDataFromXML(xml.get());
    table.populateDataFromXML(nullptr);
    EXPECT_DOUBLE_EQ(boostAt(table, 2, 10, 30, 10), 103010);

    auto other = juce::parseXML("<Root><Modules count=\"3\"><IncidentAngle>0 <OpenAngle>0 <Distance meter=\"1\">"
                                "<BoostOrCut>1</BoostOrCut></Distance></OpenAngle></IncidentAngle></Modules></Root>");
    table.populateDataFromXML(other.get());
    EXPECT_EQ(boostAt(table, 2, 10, 30, 10), 0.0);
    EXPECT_DOUBLE_EQ(boostAt(table, 3, 0, 0, 1), 1.0);
}
