/*
 * Checks that baseFileName drops the folders and the last extension, with either kind of slash.
 */
#include "src/Utility/BaseFileName.h"

#include <gtest/gtest.h>

using namespace orvale;

TEST(BaseFileNameTest, StripsFoldersAndTheLastExtension)
{
    // A name without a dot gives an empty result: in "/folder.with.dots/README" the dots belong to
    // the folder, so they do not count.
    const struct
    {
        const char* path;
        const char* base;
    } cases[] = {
        {"/Users/ada/Projects/Venue A.at", "Venue A"},
        {"archive.tar.gz", "archive.tar"},
        {".at", ""},
        {"C:\\Projects\\Hall.at", "Hall"},
        {"C:\\Projects/mixed\\Hall.v2.at", "Hall.v2"},
        {"/folder.with.dots/README", ""},
        {"plain", ""},
        {"", ""},
        {"/ends/with/slash/", ""},
        {"name.", "name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(baseFileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.base)) << c.path;
}
