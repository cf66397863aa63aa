// Every broken data file of the corpus must end in a clean refusal with a reason (or,
// where the format tolerates the damage, in a model): never a crash, a read out of
// bounds or an unbounded allocation. Runs under the sanitizers in CI.

#include "acoustics/loudspeakers/LoudspeakerFactory.h"
#include "acoustics/loudspeakers/LoudspeakerFile.h"
#include "acoustics/loudspeakers/LoudspeakerImpl.h"

#include "tests/acoustics/fixtures/OrvFixture.h"
#include "tests/acoustics/fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <exception>

using orvale::acoustics::LoudspeakerFactory;
using orvale::acoustics::LoudspeakerFile;
namespace gen = orvale::orvgen;

TEST(BrokenFileCorpus, EveryFileIsRefusedWithAReasonOrLoadsCleanly)
{
    gen::TempFolder temp;
    const auto corpus = gen::brokenCorpus(3);
    ASSERT_GT(corpus.size(), 100u);
    for (const auto& entry : corpus)
    {
        SCOPED_TRACE(entry.label);
        ASSERT_TRUE(gen::writeBytes(temp.file("case.orv"), entry.archive));
        std::string reason;
        bool loaded = false;
        try
        {
            loaded = LoudspeakerFile::load(temp.path("case.orv"), &reason) != nullptr;
        }
        catch (const std::exception& error)
        {
            reason = error.what();
        }
        EXPECT_EQ(loaded, entry.loads) << reason;
        if (!loaded)
        {
            EXPECT_FALSE(reason.empty());
        }
    }
}

TEST(BrokenFileCorpus, CatalogueSkipsBadFilesListsThemAndKeepsTheGoodOnes)
{
    gen::TempFolder temp;
    size_t refused = 0;
    int index = 0;
    for (const auto& entry : gen::brokenCorpus(0))
    {
        const auto name = "bad" + std::to_string(index++) + ".orv";
        ASSERT_TRUE(gen::writeBytes(temp.file(name), entry.archive));
        refused += entry.loads ? 0 : 1;
    }
    ASSERT_TRUE(gen::minimalModel("Good", "Fine").write(temp.file("zz/good.orv")));

    LoudspeakerFactory catalogue;
    catalogue.initialize(temp.folder().getFullPathName().toStdString());
    EXPECT_EQ(catalogue.getLoadErrors().size(), refused);
    for (const auto& error : catalogue.getLoadErrors())
    {
        EXPECT_FALSE(error.reason.empty()) << error.path;
        EXPECT_NE(error.path.find("bad"), std::string::npos);
    }
    EXPECT_NE(catalogue.getLoudspeaker("Good"), nullptr);
}
