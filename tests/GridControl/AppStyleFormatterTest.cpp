/*
 * Checks the text that AppStyleFormatter::create builds from a selector and a property map: a
 * braced rule when there is a selector, the bare declarations when it is empty.
 */
#include "src/views/GridControl/AppStyleFormatter.h"

#include <gtest/gtest.h>

using namespace orvale;

TEST(AppStyleFormatterTest, RulesAndDeclarationListsAreWrittenInKeyOrder)
{
    struct Case
    {
        QString selector;
        // The map sorts by key, so the first case lists color first and still expects
        // background-color ahead of it.
        std::map<QString, QString> properties;
        QString expected;
    };
    const Case cases[] = {
        {"QComboBox", {{"color", "#000000"}, {"background-color", "#e0e0e0"}},
         "QComboBox { background-color: #e0e0e0; color: #000000; }"},
        {"QLabel", {{"background-color", "#ff8632"}}, "QLabel { background-color: #ff8632; }"},
        {"", {{"background-color", "#ff8632"}}, "background-color: #ff8632;"},
        {"QLabel", {}, "QLabel { }"},
        {"", {}, ""},
        {"", {{"font-family", "\"Montserrat Bold\""}, {"border", "none"}}, "border: none; font-family: \"Montserrat Bold\";"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppStyleFormatter::create(c.selector, c.properties), c.expected);
    EXPECT_EQ(AppStyleFormatter::create(cases[0].selector, cases[0].properties).length(), 56);
}
