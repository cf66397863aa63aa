/*
 * Feeds LoudspeakerFile small archives that differ from a minimal model in a few chosen values,
 * and checks the loudspeaker or the failure that results. Most tests copy the base description,
 * change it and pass it to load, which writes an archive and reads it back. Loading ends in one of
 * three ways: a loudspeaker, a null pointer with a reason text, or a std::invalid_argument. The
 * first tests deal with Main.xml and the entries it names, the later ones with the binary model
 * entry and its versions.
 */
#include "acoustics/loudspeakers/LoudspeakerFile.h"

#include "acoustics/beams/EQDataSpread.h"
#include "acoustics/beams/EQRequestDataSpread.h"
#include "acoustics/loudspeakers/LoudspeakerImpl.h"
#include "acoustics/loudspeakers/Polar.h"
#include "acoustics/math/MathUtil.h"

#include "tests/acoustics/fixtures/OrvFixture.h"
#include "tests/acoustics/fixtures/TempFolder.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvale::acoustics;
using orvale::math::Mat4;
using orvale::math::Vec3;
namespace gen = orvale::orvgen;

namespace {

using orvale::math::kPi;

class LoudspeakerFileTest : public ::testing::Test
{
protected:
    // Returns null and fills the reason where the loader does so; an exception from the loader
    // passes through to the caller.
    std::shared_ptr<LoudspeakerImpl> load(const gen::OrvModel& model, std::string* reason = nullptr)
    {
        // The counter gives m0.orv, m1.orv and so on, so a test that loads several models never
        // overwrites an earlier archive.
        const auto name = "m" + std::to_string(m_count++) + ".orv";
        EXPECT_TRUE(model.write(m_temp.file(name)));
        return LoudspeakerFile::load(m_temp.path(name), reason);
    }

    // Turns the exception into its message so that a test can compare it directly. A load that
    // merely returns null also yields "no exception", and exceptions of other types are not caught
    // here.
    std::string loadError(const gen::OrvModel& model)
    {
        try
        {
            load(model);
        }
        catch (const std::invalid_argument& error)
        {
            return error.what();
        }
        return "no exception";
    }

    // Tests usually change a copy of this, so each case in a loop starts again from the same
    // values.
    gen::OrvModel base = gen::minimalModel("Model", "Family");

private:
    gen::TempFolder m_temp;
    int m_count = 0;
};

// Compares the upper left 3 by 3 part only; callers check the translation column themselves.
void expectRotation(const Mat4& m, const double rows[3][3])
{
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(m(r, c), rows[r][c], 1e-12) << r << "," << c;
}

} // namespace

TEST_F(LoudspeakerFileTest, MinimalModelLoadsCompletely)
{
    const auto model = load(base);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getName(), "Model");
    EXPECT_EQ(model->getFamily(), "Family");
    EXPECT_EQ(model->getDescription(), "Small test model");
    EXPECT_DOUBLE_EQ(model->getWeight(), 5.0);
    EXPECT_EQ(model->getMaxBeams(), 1);
    EXPECT_EQ(model->getAlgorithmTypes(),
              (std::vector<BeamSteer::BeamAlgorithm>{BeamSteer::SymmetricalSpreadSteer, BeamSteer::AsymmetricalSteer,
                                                     BeamSteer::AsymmetricalSpiral}));
    // Three algorithms but two tables, under codes 1 for the symmetrical spread and 3 for the
    // spiral. AsymmetricalSteer has no table.
    ASSERT_EQ(model->getBeamEQTables().size(), 2u);
    EXPECT_NE(model->getBeamEQTables().at(1), nullptr);
    EXPECT_NE(model->getBeamEQTables().at(3), nullptr);
    ASSERT_EQ(model->getPolars().size(), 1u);
    // Twelve azimuths are 30-degree steps, and 180 / 30 + 1 gives the seven polar angles.
    EXPECT_EQ(model->getPolars()[0]->getAzimuthCount(), 12u);
    EXPECT_EQ(model->getPolars()[0]->getPolarAngleCount(), 7u);
    EXPECT_TRUE(model->getPolars()[0]->hasDirectivity());
    ASSERT_EQ(model->getTransducers().size(), 1u);
    ASSERT_EQ(model->getTransformers().size(), 1u);
    EXPECT_EQ(model->getTransformers()[0]->getTap(), 100);
    EXPECT_EQ(model->getDXFFaces().size(), 6u);
    EXPECT_DOUBLE_EQ(model->getHeight(), 0.5);
    ASSERT_EQ(model->getConnections().size(), 1u);
    EXPECT_EQ(model->getConnectionOwner(), "Model");
    EXPECT_EQ(model->getBOM().getNumItems(), 1u);
}

TEST_F(LoudspeakerFileTest, InfoTextsKeepBlanksAndFallBackToTheBinaryEntry)
{
    auto m = base;
    m.main.name = " A ";
    // An absent text and an empty one are treated alike: here the missing description, and below
    // the empty name, are taken from the binary entry's header.
    m.main.desc = std::nullopt;
    m.spm.name = "B";
    m.spm.description = "From header";
    auto model = load(m);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getName(), " A ");
    EXPECT_EQ(model->getDescription(), "From header");

    m.main.name = "";
    m.main.family = std::nullopt;
    model = load(m);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getName(), "B");
    // The family has no substitute in the header, so it stays empty.
    EXPECT_EQ(model->getFamily(), "");
}

TEST_F(LoudspeakerFileTest, RepeatedBomItemsAreCounted)
{
    auto m = base;
    m.main.bom = std::vector<gen::BomItem>{{"X", "1", "d"}, {"Y", "2", "e"}, {"X", "1", "d"}};
    const auto model = load(m);
    ASSERT_NE(model, nullptr);
    // The two X entries share one item, placed where X first appeared, and its count becomes 2.
    ASSERT_EQ(model->getBOM().getNumItems(), 2u);
    EXPECT_EQ(model->getBOM().getItem(0).getName(), "X");
    EXPECT_EQ(model->getBOM().getItem(0).getCount(), 2u);
    EXPECT_EQ(model->getBOM().getItem(1).getCount(), 1u);
}

TEST_F(LoudspeakerFileTest, MaxBeamsIsReadAsALeadingInteger)
{
    // Leading blanks and trailing text are tolerated, so "2x" reads as 2. A missing value or one
    // without leading digits reads as 0, which also means no beam support.
    const std::vector<std::pair<std::optional<std::string>, int>> cases{
        {std::nullopt, 0}, {" 2 ", 2}, {"2x", 2}, {"x", 0}, {"0", 0}};
    for (const auto& c : cases)
    {
        auto m = base;
        m.main.maxBeams = c.first;
        const auto model = load(m);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->getMaxBeams(), c.second) << c.first.value_or("(missing)");
        EXPECT_EQ(model->hasBeamSupport(), c.second != 0);
    }
}

TEST_F(LoudspeakerFileTest, AlgorithmsAreSortedAndTheFirstEqEntryOfACodeWins)
{
    auto m = base;
    // Names are matched without regard to case or surrounding blanks, so the third entry is a
    // second SymmetricalSpreadSteer. The unknown "circular" and the empty name are dropped without
    // failing the load.
    m.main.algorithms = std::vector<gen::AlgorithmSpec>{{"asymmetricalspiral", std::string("spiral.xml"), ""},
                                                        {"symmetricalspreadsteer", std::string("first.xml"), ""},
                                                        {" SymmetricalSpreadSTEER ", std::string("second.xml"), ""},
                                                        {"circular", std::string("first.xml"), ""},
                                                        {"", std::nullopt, ""}};
    // The two spread tables differ only in their last value, -1 against -9, which comes back as
    // boostOrCut and so shows which file was used.
    m.eqEntries.push_back({"first.xml", gen::spreadEqXml({{false, 1, 0, {100, 0, -1}}})});
    m.eqEntries.push_back({"second.xml", gen::spreadEqXml({{false, 1, 0, {100, 0, -9}}})});
    const auto model = load(m);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getAlgorithmTypes(),
              (std::vector<BeamSteer::BeamAlgorithm>{BeamSteer::SymmetricalSpreadSteer, BeamSteer::SymmetricalSpreadSteer,
                                                     BeamSteer::AsymmetricalSpiral}));
    // The algorithm list keeps its duplicate, but tables are stored by code, so codes 1, 1 and 3
    // give two tables.
    ASSERT_EQ(model->getBeamEQTables().size(), 2u);
    EQRequestDataSpread request(false, 0.0, 1);
    EXPECT_DOUBLE_EQ(model->getBeamEQTables().at(1)->getCoeffcients(&request).boostOrCut, -1.0);
}

TEST_F(LoudspeakerFileTest, MissingOrBrokenEqEntryStoresAnEmptyTable)
{
    auto m = base;
    // Covers two kinds of failure: an entry that is well-formed XML but holds no EQ data, and an
    // entry that is not in the archive.
    m.eqEntries[0].second = "<root/>";
    m.eqEntries.pop_back();
    const auto model = load(m);
    ASSERT_NE(model, nullptr);
    // The codes stay in the map with null tables, so finding a code is not enough; users of the
    // map must check the pointer as well.
    ASSERT_EQ(model->getBeamEQTables().size(), 2u);
    EXPECT_EQ(model->getBeamEQTables().at(1), nullptr);
    EXPECT_EQ(model->getBeamEQTables().at(3), nullptr);

    // Called directly, the reader gives null for an algorithm that has no table and for a null
    // stream.
    EXPECT_EQ(LoudspeakerFile::readBeamEQData(BeamSteer::AsymmetricalSteer, std::make_unique<ZipFile::ZipStream>()),
              nullptr);
    EXPECT_EQ(LoudspeakerFile::readBeamEQData(BeamSteer::SymmetricalSpreadSteer, nullptr), nullptr);
}

TEST_F(LoudspeakerFileTest, ConnectionsAreFilteredAndTrimmed)
{
    auto m = base;
    gen::ConnectionSpec top, front, unnamed, steep;
    top.name = "Model";
    top.position = "top";
    front.name = " Model ";
    front.position = " FRONT ";
    front.x = "0.5";
    front.y = "-1";
    // Numbers are read up to the first character that does not fit, so this gives 2.
    front.z = "2x";
    unnamed.name = "  ";
    steep.name = "Steep";
    // This is -pi/2 as a double, the very edge of the pitch range, and it must still be accepted.
    steep.pitch = "-1.5707963267948966";
    m.main.connections = std::vector<gen::ConnectionSpec>{top, front, unnamed, steep};
    const auto model = load(m);
    ASSERT_NE(model, nullptr);
    // The entry with the position "top" and the one whose name is only blanks are left out; Front
    // and Steep remain, in file order.
    ASSERT_EQ(model->getConnections().size(), 2u);
    const auto& c = model->getConnections()[0];
    EXPECT_EQ(c.getName(), "Model");
    EXPECT_EQ(c.getPosition(), Connection::Front);
    // Pins the numeric value as well as the enumerator, so renumbering the positions would show up
    // here.
    EXPECT_EQ(c.getPosition(), 256);
    EXPECT_EQ(c.getKind(), 1);
    EXPECT_EQ(c.getTransform(), Mat4::Translation(0.5, -1.0, 2.0));
    EXPECT_EQ(model->getConnections()[1].getPosition(), Connection::Below);
}

TEST_F(LoudspeakerFileTest, ConnectionAnglesOutOfRangeAreRefused)
{
    // Yaw and roll may go up to pi either way and pitch up to pi/2; 3.1416 and 1.5708 lie just
    // outside. The second case breaks two limits and expects yaw to be reported, so yaw is checked
    // before roll. Unlike an unusable name or position, a bad angle or coordinate fails the whole
    // load.
    const std::vector<std::pair<std::function<void(gen::ConnectionSpec&)>, std::string>> cases{
        {[](auto& c) { c.yaw = "3.1416"; }, "Invalid connection yaw"},
        {[](auto& c) { c.yaw = "-3.1416"; c.roll = "9"; }, "Invalid connection yaw"},
        {[](auto& c) { c.roll = "-3.1416"; }, "Invalid connection roll"},
        {[](auto& c) { c.pitch = "1.5708"; }, "Invalid connection pitch"},
        {[](auto& c) { c.z = "inf"; }, "Invalid connection position"},
    };
    for (const auto& c : cases)
    {
        auto m = base;
        gen::ConnectionSpec spec;
        spec.name = "Model";
        c.first(spec);
        m.main.connections = std::vector<gen::ConnectionSpec>{spec};
        EXPECT_EQ(loadError(m), c.second);
    }
}

TEST_F(LoudspeakerFileTest, ConnectionTransformIsTranslationTimesRotation)
{
    // Each column is where an axis ends up after a quarter turn. Positive yaw takes x to y,
    // positive pitch takes x to -z, and positive roll takes y to z.
    const double yawRows[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    const double pitchRows[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    const double rollRows[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    const std::string half = "1.5707963267948966";
    struct Case
    {
        std::string yaw, pitch, roll;
        // Points at one of the tables above, which therefore have to outlive the cases.
        const double (*rows)[3];
    };
    for (const Case& c : {Case{half, "0", "0", yawRows}, Case{"0", half, "0", pitchRows}, Case{"0", "0", half, rollRows}})
    {
        auto m = base;
        gen::ConnectionSpec spec;
        spec.name = "Model";
        spec.yaw = c.yaw;
        spec.pitch = c.pitch;
        spec.roll = c.roll;
        spec.x = "1";
        spec.y = "2";
        spec.z = "3";
        m.main.connections = std::vector<gen::ConnectionSpec>{spec};
        const auto model = load(m);
        ASSERT_NE(model, nullptr);
        const Mat4& t = model->getConnections().at(0).getTransform();
        expectRotation(t, c.rows);
        // The offset must come through unrotated. With the factors swapped, the yaw case would
        // turn (1, 2, 3) into (-2, 1, 3).
        EXPECT_DOUBLE_EQ(t(0, 3), 1.0);
        EXPECT_DOUBLE_EQ(t(1, 3), 2.0);
        EXPECT_DOUBLE_EQ(t(2, 3), 3.0);
        EXPECT_DOUBLE_EQ(t(3, 3), 1.0);
    }

    // All three together: Rz(yaw) Ry(pitch) Rx(roll), computed here from the plain matrices.
    auto m = base;
    gen::ConnectionSpec spec;
    spec.name = "Model";
    // Three different nonzero angles make the order of the factors matter, which the single-axis
    // cases above cannot show.
    spec.yaw = "0.3";
    spec.pitch = "-0.7";
    spec.roll = "1.1";
    m.main.connections = std::vector<gen::ConnectionSpec>{spec};
    const auto model = load(m);
    ASSERT_NE(model, nullptr);
    const Mat4 expected = Mat4::RotationZ(0.3) * Mat4::RotationY(-0.7) * Mat4::RotationX(1.1);
    const Mat4& t = model->getConnections().at(0).getTransform();
    // Covers the whole matrix, so the translation has to be zero and the last row that of a plain
    // rotation.
    for (size_t r = 0; r < 4; ++r)
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(t(r, c), expected(r, c), 1e-12);
}

TEST_F(LoudspeakerFileTest, WithoutSpmTheModelHasNoDriversOrDrawing)
{
    auto m = base;
    // Not naming a binary entry is allowed: the model loads, with its weight left at 0. Naming one
    // that the archive lacks is an error, as the second half shows.
    m.main.spm = std::nullopt;
    std::string reason;
    auto model = load(m, &reason);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->getTransducers().empty());
    EXPECT_TRUE(model->getDXFFaces().empty());
    EXPECT_TRUE(model->getBounds().IsEmpty());
    EXPECT_DOUBLE_EQ(model->getWeight(), 0.0);

    m = base;
    auto entries = m.entries();
    // Renames the binary entry after the list is built, so Main.xml still refers to the old name.
    entries[1].name = "elsewhere.spm";
    gen::TempFolder temp;
    ASSERT_TRUE(gen::writeArchive(temp.file("moved.orv"), entries));
    EXPECT_EQ(LoudspeakerFile::load(temp.path("moved.orv"), &reason), nullptr);
    EXPECT_EQ(reason, "Binary model entry missing");
}

TEST_F(LoudspeakerFileTest, EntryNamesFollowThePathAttributes)
{
    auto m = base;
    m.main.rootPath = "Data\\Model";
    m.main.acousticalPath = "bin/";
    m.main.spmPath = "";
    // Confirms the name the fixture writes, so a failure further down points to the loader.
    // Backslashes become slashes, a separator is added only where one is missing, and an empty
    // part adds nothing.
    ASSERT_EQ(m.main.spmEntryName(), "Data/Model/bin/model.spm");
    m.main.algorithms = std::vector<gen::AlgorithmSpec>{{"symmetricalspreadsteer", std::string("s.xml"), "eq\\1"}};
    // EQ files are found below the acoustical path: root path, "bin/", then the algorithm's own
    // "eq\1".
    m.eqEntries = {{"Data/Model/bin/eq/1/s.xml", gen::spreadEqXml({{true, 2, 10, {1, 2, 3}}})}};
    const auto model = load(m);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getTransducers().size(), 1u);
    EXPECT_NE(model->getBeamEQTables().at(1), nullptr);

    // B has no path attribute and contributes nothing, so the pieces from A and C join up as x/y/
    // and z/.
    const auto xml = juce::parseXML("<Root><A path='x\\y'><B><C path='z/'/></B></A></Root>");
    ASSERT_NE(xml, nullptr);
    const auto* c = xml->getChildByName("A")->getChildByName("B")->getChildByName("C");
    EXPECT_EQ(buildPath(xml.get(), c), "x/y/z/");
    // The root itself and a null element both give an empty path.
    EXPECT_EQ(buildPath(xml.get(), xml.get()), "");
    EXPECT_EQ(buildPath(xml.get(), nullptr), "");
}

TEST_F(LoudspeakerFileTest, RootNameIsCaseSensitiveAndDeepNestingIsRefused)
{
    std::string reason;
    auto m = base;
    m.main.rootTag = "root";
    EXPECT_EQ(load(m, &reason), nullptr);
    EXPECT_EQ(reason, "Main.xml root element is not Root");

    // The parser recurses once per level: deep nesting is refused before it runs.
    gen::TempFolder temp;
    auto entries = base.entries();
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // The 100000 tags are never closed, yet the reason must name the depth, so the nesting limit
    // is met before the missing end tags matter.
    entries[0] = gen::textEntry("Main.xml", "<Root>" + deep);
    ASSERT_TRUE(gen::writeArchive(temp.file("deep.orv"), entries));
    EXPECT_EQ(LoudspeakerFile::load(temp.path("deep.orv"), &reason), nullptr);
    EXPECT_EQ(reason, "Main.xml is not well-formed XML: elements nested too deeply");
}

//------------------------------------------------------------------------------
// Binary model entry

TEST_F(LoudspeakerFileTest, OldestVersionHasNoOptionalFields)
{
    auto m = base;
    m.main.desc = std::nullopt;
    // The header and each polar carry a version of their own, so both are set to the oldest.
    m.spm.version = gen::kV3;
    m.spm.description = "ignored: not in this version";
    m.spm.v5Flag = 1; // not written before V5
    m.spm.polars[0].version = gen::kV3;
    m.spm.polars[0].delays.assign(m.spm.polars[0].levels.size(), 1.0f); // not written before V5
    m.spm.polars[0].extras = {{1, 2, 3}};
    const auto model = load(m);
    ASSERT_NE(model, nullptr);
    // Main.xml has no description either, so there is nothing left to fall back on.
    EXPECT_EQ(model->getDescription(), "");
    const auto& polar = *model->getPolars().at(0);
    // The extras set above are not part of this version, so the values stay at zero.
    EXPECT_EQ(polar.extraValues, (std::array<double, 3>{{0, 0, 0}}));
    EXPECT_EQ(polar.bandTables[7], MemoryBlock<double>(28));
    EXPECT_EQ(polar.getFrequencyMask().bits(), 0xFFFFFFFFu); // table 4 > 0 in every band
    const auto onAxis = polar.getDirectivity(Vec3(1, 0, 0));
    // Times are present for all 28 bands even without stored delays, and read as zero.
    ASSERT_EQ(onAxis.getTimes().size(), 28u);
    EXPECT_EQ(onAxis.getTimes()[10], 0.0);
    ASSERT_EQ(model->getTransducers().size(), 1u);
}

TEST_F(LoudspeakerFileTest, BandMaskIsDerivedBeforeV7AndReadFromV7)
{
    auto m = base;
    std::vector<float> table4(28, 0.0f);
    // Index 3 is the fourth table. Only its first three bands are above zero, which gives the low
    // bits 0x7.
    table4[0] = table4[1] = table4[2] = 1.0f;
    m.spm.polars[0].tables[3] = table4;
    m.spm.polars[0].version = gen::kV6;
    auto model = load(m);
    ASSERT_NE(model, nullptr);
    // Bits 28 to 31 lie beyond the 28 bands and stay set, so the derived mask is 0xF0000000 plus
    // 0x7.
    EXPECT_EQ(model->getPolars().at(0)->getFrequencyMask().bits(), 0xF0000007u);

    m.spm.polars[0].version = gen::kV7;
    m.spm.polars[0].mask = 0x0000FFFFu;
    m.spm.polars[0].extras = {{1, 2, 3}};
    model = load(m);
    ASSERT_NE(model, nullptr);
    // The table still has just three positive bands, so this value can only have come from the
    // stored mask.
    EXPECT_EQ(model->getPolars().at(0)->getFrequencyMask().bits(), 0x0000FFFFu);
    EXPECT_EQ(model->getPolars().at(0)->extraValues, (std::array<double, 3>{{1, 2, 3}}));
    EXPECT_EQ(model->getPolars().at(0)->bandTables[3][2], 1.0);
}

TEST_F(LoudspeakerFileTest, DirectivityLevelsAreLossesBelowTheOnAxisLevel)
{
    // The fixture's levels are θ/10 dB; table 2 holds 90 dB in every band.
    const auto model = load(base);
    ASSERT_NE(model, nullptr);
    const auto& polar = *model->getPolars().at(0);
    // Turns 90 dB into pascals, about 0.632 Pa.
    const double onAxisPa = 2e-5 * std::pow(10.0, 90.0 / 20.0);
    const auto axis = polar.getDirectivity(Vec3(1, 0, 0));
    EXPECT_NEAR(axis.getGains()[5], onAxisPa, 1e-9);
    // 60 degrees off axis: 6 dB down.
    const auto off = polar.getDirectivity(Vec3(std::cos(kPi / 3), std::sin(kPi / 3), 0));
    // At 60 degrees the loss is 60 / 10 = 6 dB, a factor of about 0.501, which leaves roughly
    // 0.317 Pa.
    EXPECT_NEAR(off.getGains()[5], onAxisPa * std::pow(10.0, -6.0 / 20.0), 1e-9);
}

TEST_F(LoudspeakerFileTest, TransformerTapsAndTransducerRecords)
{
    auto m = base;
    // The third value selects the tap: 2 stands for 70, while 7 has no tap and reads as -1 without
    // failing the load. The last value is the id that a transducer refers to.
    m.spm.transformers = {{gen::kTransformerV0, "T0", 2, 1}, {gen::kTransformerV1, "T7", 7, 2}};
    gen::TransducerSpec second;
    second.name = "Second";
    // Yaw and pitch lie outside their ranges on purpose. For a transducer they are limited to pi
    // and -pi/2, whereas a connection with such angles is refused.
    second.yaw = 4.0f;
    second.pitch = -2.0f;
    second.roll = 0.5f;
    second.x = 1.0f;
    second.y = 2.0f;
    second.z = 0.0f;
    second.gain = 0.5f;
    second.transformerId = 2;
    m.spm.transducers.push_back(second);
    auto model = load(m);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->getTransformers().size(), 2u);
    EXPECT_EQ(model->getTransformers()[0]->getTap(), 70);
    EXPECT_EQ(model->getTransformers()[0]->getName(), "T0");
    EXPECT_EQ(model->getTransformers()[1]->getTap(), -1);
    ASSERT_EQ(model->getTransducers().size(), 2u);
    const auto& driver = *model->getTransducers()[1];
    EXPECT_EQ(driver.getName(), "Second");
    // The index is the transducer's place in the file, counted from zero.
    EXPECT_EQ(driver.getIndex(), 1);
    EXPECT_EQ(driver.getTransformerId(), 2);
    EXPECT_EQ(driver.getPolarId(), 1);
    EXPECT_DOUBLE_EQ(driver.getGain(), 0.5);
    EXPECT_DOUBLE_EQ(driver.getOrientation().getYaw(), kPi);
    EXPECT_DOUBLE_EQ(driver.getOrientation().getPitch(), -kPi / 2);
    EXPECT_DOUBLE_EQ(driver.getOrientation().getRoll(), 0.5);
    // A prototype keeps the file's locations.
    EXPECT_EQ(driver.getLocation(), Vec3(1, 2, 0));
}

TEST_F(LoudspeakerFileTest, DrawingEntitiesOfOtherTypesAreSkipped)
{
    auto m = base;
    // A copy, not a reference, because the list is cleared on the next line.
    auto face = m.spm.entities[0];
    m.spm.entities.clear();
    for (int type : {0, 3, 4, 5})
    {
        gen::EntitySpec e;
        e.type = type;
        e.raw.assign(type == 0 ? 0 : type == 3 ? 11 : type == 4 ? 27 : 12, 0x02); // would read as type 2
        m.spm.entities.push_back(e);
    }
    // Comes last, so it is read correctly only if each entity before it was skipped by its exact
    // length.
    m.spm.entities.push_back(face);
    const auto model = load(m);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->getDXFFaces().size(), 1u);
    EXPECT_EQ(model->getDXFFaces()[0].getCode(), face.code);

    // An unknown type has no known length to skip, so the load throws instead of passing over it.
    m.spm.entities.push_back([] { gen::EntitySpec e; e.type = 6; return e; }());
    EXPECT_EQ(loadError(m), "Invalid dxf type");
}

TEST_F(LoudspeakerFileTest, HeaderWeightAndOptionalBlocks)
{
    // Only a weight above zero is kept. NaN fails every ordered comparison, so a test for negative
    // values alone would let it through.
    const std::vector<std::pair<float, double>> weights{
        {-1.0f, 0.0}, {0.0f, 0.0}, {2.5f, 2.5}, {std::numeric_limits<float>::quiet_NaN(), 0.0}};
    for (const auto& w : weights)
    {
        auto m = base;
        m.spm.weight = w.first;
        const auto model = load(m);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->getWeight(), w.second);
    }

    struct Block
    {
        int a, b, c;
        bool writeBytes;
    };
    // 2·3·4 values (96 bytes) are skipped; a negative dimension skips nothing.
    for (const Block& block : {Block{2, 3, 4, true}, Block{-2, 3, 4, false}, Block{-2, -3, 1, true}})
    {
        auto m = base;
        m.spm.v5Flag = 1;
        m.spm.v6Flag = 1;
        m.spm.blockA = block.a;
        m.spm.blockB = block.b;
        m.spm.blockC = block.c;
        m.spm.writeBlockBytes = block.writeBytes;
        std::string reason;
        const auto model = load(m, &reason);
        ASSERT_NE(model, nullptr) << reason;
        // The same counts as in the minimal model show that the optional block does not upset the
        // other records.
        EXPECT_EQ(model->getTransducers().size(), 1u);
        EXPECT_EQ(model->getDXFFaces().size(), 6u);
    }
}

TEST_F(LoudspeakerFileTest, ReadSpmNeedsAStreamAndALoudspeaker)
{
    std::shared_ptr<LoudspeakerImpl> none;
    auto model = std::make_shared<LoudspeakerImpl>();
    std::string reason;
    // A missing stream, loudspeaker or XML element gives false, not an exception. The reason
    // argument is optional, and the second call leaves it out.
    EXPECT_FALSE(LoudspeakerFile::readSPM(nullptr, model, &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(LoudspeakerFile::readSPM(std::make_unique<ZipFile::ZipStream>(), none));
    EXPECT_FALSE(LoudspeakerFile::readBOM(nullptr, model));
    EXPECT_FALSE(LoudspeakerFile::readConnections(nullptr, model));
}
