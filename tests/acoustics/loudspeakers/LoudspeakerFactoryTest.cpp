/*
 * Checks LoudspeakerFactory by writing loudspeaker data files to a folder, pointing a catalogue at
 * that folder and comparing what it hands out with the figures the files were made from. Files
 * have to be on disk before initialize runs, because the catalogue is filled there and only
 * queried afterwards. The sample module is checked by one shared helper, once from files written
 * during the test and once from files made by the build. The remaining tests cover copying, name
 * clashes between files, refused markup and folders with nothing to load.
 */
#include "acoustics/loudspeakers/LoudspeakerFactory.h"

#include "acoustics/beams/EQRequestDataSpiral.h"
#include "acoustics/beams/EQRequestDataSpread.h"
#include "acoustics/loudspeakers/LoudspeakerImpl.h"
#include "acoustics/loudspeakers/Polar.h"

#include "tests/acoustics/fixtures/OrvFixture.h"
#include "tests/acoustics/fixtures/SampleCatalogue.h"
#include "tests/acoustics/fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace orvale::acoustics;
using orvale::math::Vec3;
namespace gen = orvale::orvgen;

namespace {

// Googletest builds a new fixture object for each test, so a test starts with its own temp folder
// and never sees files written by another.
class LoudspeakerFactoryTest : public ::testing::Test
{
protected:
    // A fatal assertion leaves only the function it stands in. After a failed write the test body
    // therefore carries on, and later checks on the catalogue may fail as a consequence.
    void write(const std::string& file, const gen::OrvModel& model) { ASSERT_TRUE(model.write(temp.file(file))); }
    std::string folder() const { return temp.folder().getFullPathName().toStdString(); }

    gen::TempFolder temp;
};

// Gives null both for a null argument and for a loudspeaker of another class, so callers assert on
// the result before they use it.
std::shared_ptr<LoudspeakerImpl> impl(const std::shared_ptr<Loudspeaker>& loudspeaker)
{
    return std::dynamic_pointer_cast<LoudspeakerImpl>(loudspeaker);
}

// The description serves as a marker: when several files share a name, it tells which of them a
// loaded loudspeaker came from.
gen::OrvModel described(const std::string& name, const std::string& family, const std::string& desc)
{
    auto model = gen::minimalModel(name, family);
    model.main.desc = desc;
    return model;
}

// Checks one loaded copy of the sample module against the figures it was made with.
void expectQla40(const std::shared_ptr<Loudspeaker>& loudspeaker)
{
    const auto copy = impl(loudspeaker);
    // Stops this helper only; the calling test goes on with its own remaining checks.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFamily(), "QLA");
    EXPECT_EQ(copy->getMaxBeams(), 2);
    EXPECT_EQ(copy->getAlgorithmTypes().size(), 3u);
    // The file stores a float, which is widened to double on loading. The double 0.984 differs
    // from that by about 2.7e-8, far more than EXPECT_DOUBLE_EQ allows, so the widened value is
    // spelled out.
    EXPECT_DOUBLE_EQ(copy->getHeight(), 0.984000027179718); // the float 0.984
    // The origin lies at mid-height, so the lower edge is at -0.984 / 2 = -0.492.
    EXPECT_NEAR(copy->getBounds().Min().z, -0.492, 1e-6);

    // Twelve drivers, top to bottom, each fed by its own transformer and linked to its polar.
    ASSERT_EQ(copy->getTransducers().size(), 12u);
    ASSERT_EQ(copy->getTransformers().size(), 12u);
    // Only the drivers count as children; with the transformers included the number would be 24.
    EXPECT_EQ(copy->getNumChildren(), 12u);
    // Starts above the module's upper edge at 0.492, so the first driver passes the strict
    // comparison too.
    double previousZ = 1.0;
    for (const auto& driver : copy->getTransducers())
    {
        // A driver refers to its polar weakly, so lock gives null if the link was never made or
        // the polar is gone.
        EXPECT_NE(driver->getPolar().lock(), nullptr);
        EXPECT_NE(driver->getParent(), nullptr);
        EXPECT_LT(driver->getLocation().z, previousZ);
        previousZ = driver->getLocation().z;
    }
    // Centred on the module: 0.492 - 0.041 at the top.
    EXPECT_NEAR(copy->getTransducers().front()->getLocation().z, 0.451, 1e-6);
    // Twelve equal slots in 0.984 are 0.082 each, which puts the outermost centres half a slot,
    // 0.041, inside the edges.
    EXPECT_NEAR(copy->getTransducers().back()->getLocation().z, -0.451, 1e-6);

    // Modules chain: a "QLA40" mounting point one module length below.
    ASSERT_EQ(copy->getConnections().size(), 1u);
    const auto& below = copy->getConnections()[0];
    EXPECT_EQ(below.getName(), "QLA40");
    EXPECT_EQ(below.getPosition(), Connection::Below);
    // Row 2, column 3 of the transform holds the z translation; negative is downwards.
    EXPECT_NEAR(below.getTransform()(2, 3), -0.984, 1e-12);

    // 5-degree grid; 86 dB on axis at 1 kHz (band 15); narrower at high frequencies.
    const auto& polar = *copy->getPolars().at(0);
    // Azimuth wraps round, so 360 / 5 gives 72 steps with no repeated end. The polar angle
    // includes both ends: 180 / 5 + 1 = 37.
    EXPECT_EQ(polar.getAzimuthCount(), 72u);
    EXPECT_EQ(polar.getPolarAngleCount(), 37u);
    const auto axis = polar.getDirectivity(Vec3(1, 0, 0));
    // Gains are pressures in pascals, so the level is taken against 2e-5 Pa; 86 dB is about 0.4
    // Pa.
    EXPECT_NEAR(20.0 * std::log10(axis.getGains()[15] / 2e-5), 86.0, 0.1);
    const auto side = polar.getDirectivity(Vec3(std::cos(0.6), 0, std::sin(0.6))); // 34 degrees up
    // The reference pressure cancels in the ratio, leaving the loss in dB. Bands are thirds of an
    // octave: counting from 1 kHz at 15, index 9 is two octaves down at 250 Hz and index 24 three
    // octaves up at 8 kHz.
    const double lossAt250 = 20.0 * std::log10(axis.getGains()[9] / side.getGains()[9]);
    const double lossAt8k = 20.0 * std::log10(axis.getGains()[24] / side.getGains()[24]);
    EXPECT_GT(lossAt250, 0.0);
    EXPECT_LT(lossAt250, 3.0);
    EXPECT_GT(lossAt8k, 10.0);

    // Beam EQ: algorithm 1 over shading, 1 to 3 modules and 0 to 40 degrees; algorithm 3.
    auto spread = copy->getBeamEQTables().at(1);
    ASSERT_NE(spread, nullptr);
    // Two shading states, three module counts and three angles make 18 requests, and each has to
    // yield a positive low cut.
    for (bool shading : {true, false})
        for (int modules = 1; modules <= 3; ++modules)
            for (double angle : {0.0, 17.5, 40.0})
            {
                EQRequestDataSpread request(shading, angle, modules);
                EXPECT_GT(spread->getCoeffcients(&request).lowCutFreq, 0.0);
            }
    auto spiral = copy->getBeamEQTables().at(3);
    ASSERT_NE(spiral, nullptr);
    for (int modules = 1; modules <= 3; ++modules)
    {
        EQRequestDataSpiral request(modules, 12.0, 25.0, 15.0);
        EXPECT_GT(spiral->getCoeffcients(&request).lowCutFreq, 0.0);
    }

    ASSERT_EQ(copy->getBOM().getNumItems(), 3u);
    // Repeated parts are merged into one item with a count, so three items can stand for more than
    // three parts.
    EXPECT_EQ(copy->getBOM().getItem(1).getCount(), 2u);
}

} // namespace

TEST_F(LoudspeakerFactoryTest, SampleCatalogueLoadsWithBothFamilies)
{
    ASSERT_TRUE(gen::writeSampleCatalogue(temp.folder()));
    LoudspeakerFactory catalogue;
    catalogue.initialize(folder());
    EXPECT_TRUE(catalogue.getLoadErrors().empty());
    auto families = catalogue.getFamilyNames();
    // Sorting keeps the comparison independent of the order in which the catalogue returns its
    // families.
    families.sort();
    EXPECT_EQ(families, (std::list<std::string>{"Point Source", "QLA"}));
    EXPECT_EQ(catalogue.getNamesByFamily("QLA"), std::list<std::string>{"QLA40"});
    EXPECT_EQ(catalogue.getNamesByFamily("Point Source"), std::list<std::string>{"PS8"});
    EXPECT_EQ(catalogue.getNames().size(), 2u);

    expectQla40(catalogue.getLoudspeaker("QLA40"));

    const auto ps8 = impl(catalogue.getLoudspeaker("PS8"));
    ASSERT_NE(ps8, nullptr);
    EXPECT_FALSE(ps8->hasBeamSupport());
    EXPECT_EQ(ps8->getTransducers().size(), 1u);
    EXPECT_EQ(ps8->getConnections().at(0).getPosition(), Connection::Back);
    // Bit 0 is the only one cleared, so the mask leaves out band 0 alone.
    EXPECT_EQ(ps8->getPolars().at(0)->getFrequencyMask().bits(), 0xFFFFFFFEu);
}

TEST_F(LoudspeakerFactoryTest, CatalogueWrittenByTheBuildLoads)
{
    const auto built = juce::File(HALVARD_BINARY_DIR).getChildFile("catalogue");
    // Skips instead of failing when the build output is absent, since this test depends on a
    // separate target having run first.
    if (!built.getChildFile("QLA40.orv").existsAsFile())
        GTEST_SKIP() << "the sample_catalogue target has not been built";
    LoudspeakerFactory catalogue;
    catalogue.initialize(built.getFullPathName().toStdString());
    EXPECT_TRUE(catalogue.getLoadErrors().empty());
    expectQla40(catalogue.getLoudspeaker("QLA40"));
}

TEST_F(LoudspeakerFactoryTest, CopiesAreIndependentButSharePolars)
{
    write("a.orv", gen::minimalModel("M", "F"));
    LoudspeakerFactory catalogue;
    catalogue.initialize(folder());
    const auto a = impl(catalogue.getLoudspeaker("M"));
    const auto b = impl(catalogue.getLoudspeaker("M"));
    ASSERT_TRUE(a && b);
    // These checks compare pointers, not contents. Each copy has drivers of its own, while both
    // copies point at the same polar and the same EQ table, so a change made to either of those
    // through one copy would show in the other.
    EXPECT_NE(a, b);
    EXPECT_NE(a->getUid(), b->getUid());
    EXPECT_NE(a->getTransducers()[0], b->getTransducers()[0]);
    EXPECT_EQ(a->getPolars()[0], b->getPolars()[0]);
    EXPECT_EQ(a->getBeamEQTables().at(1), b->getBeamEQTables().at(1));
    // An empty or unknown name is answered with null, and an unknown family with an empty list,
    // rather than with an exception.
    EXPECT_EQ(catalogue.getLoudspeaker(""), nullptr);
    EXPECT_EQ(catalogue.getLoudspeaker("Unknown"), nullptr);
    EXPECT_TRUE(catalogue.getNamesByFamily("Unknown").empty());
}

TEST_F(LoudspeakerFactoryTest, LaterFileWinsWithinAFamily)
{
    write("a.orv", described("M", "F", "first"));
    // Lies one level down, so it is found only if the search enters subfolders.
    write("sub/b.orv", described("M", "F", "second"));
    write("c.orv", described("M", "G", "other family"));
    write("d.orv", described("N", "", "no family"));
    // Holds a complete model, so nothing but its extension can keep it out of the catalogue.
    write("e.txt", described("X", "F", "not a data file"));
    LoudspeakerFactory catalogue;
    catalogue.initialize(folder());
    EXPECT_TRUE(catalogue.getLoadErrors().empty());
    // a.orv, c.orv, d.orv, sub/b.orv in path order: b replaces a.
    EXPECT_EQ(catalogue.getNamesByFamily("F"), std::list<std::string>{"M"});
    EXPECT_EQ(catalogue.getNamesByFamily("G"), std::list<std::string>{"M"});
    EXPECT_EQ(catalogue.getNamesByFamily(""), std::list<std::string>{"N"});
    auto names = catalogue.getNames();
    // One M for each of the families F and G. Had b.orv been added beside a.orv instead of
    // replacing it, there would be three, and four names in total.
    EXPECT_EQ(std::count(names.begin(), names.end(), "M"), 2);
    EXPECT_EQ(names.size(), 3u);
    const auto m = catalogue.getLoudspeaker("M");
    ASSERT_NE(m, nullptr);
    // The first family in map order that holds the name provides it.
    EXPECT_EQ(m->getDescription(), m->getFamily() == "F" ? "second" : "other family");

    // A second initialize adds.
    gen::TempFolder more;
    // F already holds M from the first folder, so adding Z makes two; a catalogue that cleared
    // itself first would hold just one.
    ASSERT_TRUE(described("Z", "F", "z").write(more.file("z.orv")));
    catalogue.initialize(more.folder().getFullPathName().toStdString());
    EXPECT_EQ(catalogue.getNamesByFamily("F").size(), 2u);
}

// Markup on which the XML library never ends, overflows its stack, or takes time growing
// with the square of the text: each file is refused before the library reads it, with
// the problem named, and the good file beside it loads. (Without the check the first
// case's load never returns.)
TEST_F(LoudspeakerFactoryTest, MarkupTheXmlLibraryCannotEndIsRefusedAndTheOtherFilesLoad)
{
    struct Case
    {
        const char* label;
        std::string mainXml;
        // The tail of the expected load error, after the fixed text about Main.xml.
        const char* problem;
    };
    // The last case also contains an ampersand that starts no reference, yet the document type
    // declaration is the problem expected, so the declaration has to be noticed first.
    const Case cases[] = {
        {"instruction inside a name", "<Root><Info><Name>a<?x?>b</Name></Info></Root>",
         "a processing instruction inside an element"},
        {"instruction between elements", "<Root><?x?><Info><Name>a</Name></Info></Root>",
         "a processing instruction inside an element"},
        // Each of the next three hides an instruction before text from a check that reads
        // the tag otherwise than the library does.
        {"attribute value without quotes", "<Root><Info a=b\"<?x?>c\"/></Root>", "a malformed attribute"},
        {"end tag holding a quoted '>'", "<Root><Info></Info \"><?x?>c\"></Root>", "a malformed end tag"},
        {"reference whose ';' lies beyond a quote", "<Root><Info a=\"&\" ;b=\">a<?x?>c\"/></Root>",
         "an ampersand that starts no reference"},
        {"ampersands without ';'", "<Root><Info><Name>" + std::string(4096, '&') + "</Name></Info></Root>",
         "an ampersand that starts no reference"},
        {"entity defined by itself", "<!DOCTYPE Root [<!ENTITY e \"x&e;\">]><Root>&e;</Root>",
         "a document type declaration"},
        {"entity expanded without end", "<!DOCTYPE Root [<!ENTITY e \"x&f;a;&\"><!ENTITY f \"yy\">]><Root>&e;</Root>",
         "a document type declaration"},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A folder for each case keeps the earlier bad files out, so exactly one load error is
        // expected each time.
        const auto folder = "case" + std::to_string(index++);
        write(folder + "/good.orv", gen::minimalModel("Good", "Fine"));
        ASSERT_TRUE(gen::writeArchive(temp.file(folder + "/bad.orv"), {gen::textEntry("Main.xml", c.mainXml)}));
        LoudspeakerFactory catalogue;
        catalogue.initialize(temp.path(folder));
        EXPECT_NE(catalogue.getLoudspeaker("Good"), nullptr);
        // Must be fatal, because the next lines index the first error; a failure here also ends
        // the loop.
        ASSERT_EQ(catalogue.getLoadErrors().size(), 1u);
        EXPECT_EQ(catalogue.getLoadErrors()[0].path, temp.path(folder + "/bad.orv"));
        EXPECT_EQ(catalogue.getLoadErrors()[0].reason, std::string("Main.xml is not well-formed XML: ") + c.problem);
    }
}

TEST_F(LoudspeakerFactoryTest, MissingOrEmptyFolderGivesAnEmptyCatalogue)
{
    write("notes.txt", gen::minimalModel("X", "F"));
    // The paths are a folder holding only a text file, a folder that does not exist and an empty
    // path. Each must leave the catalogue empty without throwing.
    for (const auto& path : {folder(), folder() + "/missing", std::string()})
    {
        LoudspeakerFactory catalogue;
        catalogue.initialize(path);
        EXPECT_TRUE(catalogue.getFamilyNames().empty());
        EXPECT_TRUE(catalogue.getNames().empty());
    }
    // Repeated calls return one shared object. The tests above use local catalogues instead,
    // because initialize adds to what is already loaded.
    EXPECT_EQ(&LoudspeakerFactory::instance(), &LoudspeakerFactory::instance());
}
