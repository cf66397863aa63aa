/*
 * Checks that JUCE's core module links and its functions run.
 */
#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

TEST(JuceLink, CoreModuleIsUsable)
{
    EXPECT_EQ(juce::String("a,b").upToFirstOccurrenceOf(",", false, false), "a");
    EXPECT_GE(juce::SystemStats::getNumCpus(), 1);
}
