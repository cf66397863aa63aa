/*
 * Checks how EQ coefficients are found by shading, module count and angle in tables filled from
 * XML text. Each test populates a fresh EQDataSpread first, then sends request objects through it
 * and compares all three coefficients with hand-worked values. Between them the tests fix the
 * interpolation, the zeros given for unmatched requests, the lenient reading of numbers and the
 * effect of populating twice.
 */
#include "acoustics/beams/EQDataSpread.h"
#include "acoustics/beams/EQRequestDataSpiral.h"
#include "acoustics/beams/EQRequestDataSpread.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>

using namespace orvale::acoustics;

namespace {

// A parse failure is recorded but does not stop the test: the caller then passes a null root,
// which leaves the table as it was, so the later expectations fail instead of crashing.
std::unique_ptr<juce::XmlElement> parse(const char* text)
{
    auto xml = juce::parseXML(juce::String(text));
    EXPECT_NE(xml, nullptr);
    return xml;
}

// Shading on, two modules: angles 0 and 20 degrees; shading off, one module: 10 degrees.
const char* kTable = R"(
<Root>
  <ShadingOn>
    <Modules count="2">
      <Angle deg="0"><LowCutFreq>100</LowCutFreq><Tilt>1</Tilt><BoostOrCut>-2</BoostOrCut></Angle>
      <Angle deg="20"><LowCutFreq>300</LowCutFreq><Tilt>3</Tilt><BoostOrCut>-6</BoostOrCut></Angle>
    </Modules>
  </ShadingOn>
  <ShadingOff>
    <Modules count="1">
      <Angle deg="10"><LowCutFreq> 250.5 </LowCutFreq><Tilt>0.5</Tilt><BoostOrCut>4</BoostOrCut></Angle>
    </Modules>
  </ShadingOff>
</Root>)";

// The request lives only for this call; the coefficients come back by value, so the result does
// not depend on it.
EQCoefficients lookup(const EQDataSpread& table, bool shading, double degrees, int modules)
{
    EQRequestDataSpread request(shading, degrees, modules);
    return table.getCoeffcients(&request);
}

// The comparison allows a few units in the last place for interpolated values, and a NaN fails it,
// which the test of non-finite input relies on.
void expectCoefficients(const EQCoefficients& c, double lowCut, double tilt, double boost)
{
    EXPECT_DOUBLE_EQ(c.lowCutFreq, lowCut);
    EXPECT_DOUBLE_EQ(c.tilt, tilt);
    EXPECT_DOUBLE_EQ(c.boostOrCut, boost);
}

} // namespace

TEST(EQDataSpreadTest, InterpolatesBetweenAnglesAndHoldsTheEnds)
{
    EQDataSpread table;
    auto xml = parse(kTable);
    table.populateDataFromXML(xml.get());

    struct Case { double degrees; double lowCut; double tilt; double boost; };
    // At 5 degrees the weight is 5 / 20 = 0.25, so the low cut is 100 + 0.25 * 200 = 150 and the
    // boost is -2 - 0.25 * 4 = -3.
    const Case cases[] = {
        {10.0, 200.0, 2.0, -4.0},   // halfway
        {5.0, 150.0, 1.5, -3.0},    // a quarter of the way
        {-5.0, 100.0, 1.0, -2.0},   // below the first key
        {0.0, 100.0, 1.0, -2.0},
        {20.0, 300.0, 3.0, -6.0},   // exactly on the last key
        {35.0, 300.0, 3.0, -6.0},   // above the last key
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        expectCoefficients(lookup(table, true, c.degrees, 2), c.lowCut, c.tilt, c.boost);
    }
    // The shading-off part is a separate table; its text is trimmed before parsing.
    expectCoefficients(lookup(table, false, 0.0, 1), 250.5, 0.5, 4.0);
}

TEST(EQDataSpreadTest, RequestsOutsideTheTableGiveZeros)
{
    EQDataSpread table;
    auto xml = parse(kTable);
    table.populateDataFromXML(xml.get());

    expectCoefficients(lookup(table, true, 10.0, 3), 0.0, 0.0, 0.0);  // module count missing
    expectCoefficients(lookup(table, false, 10.0, 2), 0.0, 0.0, 0.0); // exists only with shading on
    // Two modules do exist with shading on, so these zeros come from the request's type and not
    // from a missing module count.
    EQRequestDataSpiral spiral(2, 10.0, 10.0, 10.0);
    expectCoefficients(table.getCoeffcients(&spiral), 0.0, 0.0, 0.0);
    expectCoefficients(table.getCoeffcients(nullptr), 0.0, 0.0, 0.0);
}

TEST(EQDataSpreadTest, ReadsMissingValuesAsDefaultsAndKeepsTheLastDuplicate)
{
    EQDataSpread table;
    auto xml = parse(R"(
<Root>
  <ShadingOn>
    <Modules>
      <Angle><LowCutFreq>80</LowCutFreq><Tilt>2</Tilt></Angle>
      <Angle deg="15"><BoostOrCut>1</BoostOrCut></Angle>
      <Angle deg="15"><BoostOrCut>7</BoostOrCut></Angle>
      <Angle deg=" -5x"><BoostOrCut>nan</BoostOrCut><Tilt>1e999</Tilt></Angle>
    </Modules>
  </ShadingOn>
  <ShadingOn><Modules count="1"><Angle deg="0"><BoostOrCut>99</BoostOrCut></Angle></Modules></ShadingOn>
</Root>)");
    // Only the first "ShadingOn" counts: if the second were read too, its 99 would replace the 0
    // dB expected at 0 degrees.
    table.populateDataFromXML(xml.get());

    // No "count": one module. No "deg": 0 degrees. No "BoostOrCut": 0 dB.
    expectCoefficients(lookup(table, true, 0.0, 1), 80.0, 2.0, 0.0);
    // The later of two equal keys wins.
    expectCoefficients(lookup(table, true, 15.0, 1), 0.0, 0.0, 7.0);
    // " -5x" reads as -5; coefficients that are not finite read as 0.
    expectCoefficients(lookup(table, true, -5.0, 1), 0.0, 0.0, 0.0);
}

TEST(EQDataSpreadTest, NullRootKeepsTheTableAndRepopulatingReplacesIt)
{
    EQDataSpread table;
    auto xml = parse(kTable);
    table.populateDataFromXML(xml.get());

    table.populateDataFromXML(nullptr);
    table.fillData(nullptr, true);
    // The midpoint needs both the 0 and the 20 degree entries, so losing either one would show
    // here.
    expectCoefficients(lookup(table, true, 10.0, 2), 200.0, 2.0, -4.0);

    auto other = parse("<Root><ShadingOff><Modules count=\"3\"><Angle deg=\"0\"><Tilt>5</Tilt></Angle>"
                       "</Modules></ShadingOff></Root>");
    // The new document has no "ShadingOn" part, so the old two-module entries have to disappear
    // rather than be merged with the new ones.
    table.populateDataFromXML(other.get());
    expectCoefficients(lookup(table, true, 10.0, 2), 0.0, 0.0, 0.0);
    expectCoefficients(lookup(table, false, 10.0, 3), 0.0, 5.0, 0.0);
}
