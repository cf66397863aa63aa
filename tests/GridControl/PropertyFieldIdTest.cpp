/*
 * Checks the lookup between field ids 0 to 84 and their names in both directions, then what it
 * returns for input outside the table. A miss never throws here: it gives an empty name or the id
 * -1, and logs the offending input.
 */
#include "src/views/GridControl/PropertyFieldId.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace orvale;
using orvale::test::LogCapture;

TEST(PropertyFieldIdTest, NamesAndIdsMapBothWays)
{
    struct Case
    {
        int id;
        const char* name;
    };
    // Spot checks at the edges of each group.
    const Case cases[] = {{0, "None"},           {6, "Entity_Mute"},        {7, "Quad_P0X"},
                          {16, "Quad_Rotation"}, {28, "Quad_P4Z"},          {29, "Beam_Comments"},
                          {41, "Cluster_Delay"}, {42, "Beam_AutoManual1"},  {63, "Beam_Smoothing2"},
                          {64, "Spl_Mode"},      {74, "Spl_RecalculateButton"}, {84, "Toolbar_ZoomToFit"}};
    for (const Case& c : cases) {
        EXPECT_EQ(PropertyFieldId::ItemString(static_cast<PropertyFieldId::FieldId>(c.id)), c.name);
        EXPECT_EQ(PropertyFieldId::ItemId(c.name), c.id);
    }
    // The round trip also proves the names distinct: if two ids shared one, ItemId could return
    // only one of them.
    for (int id = 0; id <= 84; ++id)
        EXPECT_EQ(PropertyFieldId::ItemId(PropertyFieldId::ItemString(static_cast<PropertyFieldId::FieldId>(id))), id);
}

TEST(PropertyFieldIdTest, UnknownIdsAndNamesAreLogged)
{
    LogCapture log;
    for (int id : {85, -1}) {
        const QString name = PropertyFieldId::ItemString(static_cast<PropertyFieldId::FieldId>(id));
        EXPECT_TRUE(name.isEmpty());
        EXPECT_FALSE(name.isNull());
        EXPECT_TRUE(log.contains("(E): Error: unknown beam speaker item " + std::to_string(id)));
    }
    // Names must match exactly: case and a trailing space count, and a leading number is not read
    // as an id.
    for (const char* name : {"quad_p0x", "", "None ", "42;Entity_Lock"}) {
        EXPECT_EQ(PropertyFieldId::ItemId(name), -1) << name;
        EXPECT_TRUE(log.contains(std::string("(E): Error: unknown beam speaker item name ") + name));
    }
}
