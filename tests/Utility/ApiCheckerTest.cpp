/*
 * Checks that the argument guards throw a std::logic_error with a fixed text and log each failure,
 * while good arguments pass without a trace. Every guard call runs inside LogicErrorText, which
 * turns the outcome into a string, and a LogCapture alive during the calls collects the log lines
 * to be counted afterwards.
 */
#include "src/Utility/ApiChecker.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace orvale;
using orvale::test::LogCapture;

namespace {

// The text of the logic error the call throws, or "" when it throws nothing.
template <typename F>
std::string LogicErrorText(F&& call)
{
    try {
        // Only std::logic_error is caught, so an exception of another kind escapes and fails the
        // test.
        call();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(ApiCheckerTest, CheckAllocThrowsAndLogsForEveryNullPointerKind)
{
    const std::string text = "Expected resource not created or set properly";
    LogCapture log;
    const int dummy = 0;
    EXPECT_EQ(LogicErrorText([] { CheckAlloc(static_cast<const int*>(nullptr)); }), text);
    EXPECT_EQ(LogicErrorText([] { CheckAlloc(std::shared_ptr<int>()); }), text);
    EXPECT_EQ(LogicErrorText([] { CheckAlloc(std::unique_ptr<int>()); }), text);
    EXPECT_EQ(LogicErrorText([&] { CheckAlloc(&dummy); }), "");
    EXPECT_EQ(LogicErrorText([] { CheckAlloc(std::make_shared<int>(1)); }), "");
    EXPECT_EQ(LogicErrorText([] { CheckAlloc(std::make_unique<int>(1)); }), "");

    const auto lines = log.lines();
    // Six calls, three of them with null pointers: exactly three lines show that the valid ones
    // logged nothing.
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines) {
        // The match stops before the line number, so moving code within the checker does not break
        // the test.
        EXPECT_NE(line.find("(E): Exception Expected resource not created or set properly occurred @ "
                            "'../../src/Utility/ApiChecker::CheckAlloc() Line "),
                  std::string::npos)
            << line;
    }
}

TEST(ApiCheckerTest, CheckTextEmptyThrowsForEmptyAndNullTexts)
{
    const std::string text = "Expected string variable was empty";
    LogCapture log;
    EXPECT_EQ(LogicErrorText([] { CheckTextEmpty(QString()); }), text);
    EXPECT_EQ(LogicErrorText([] { CheckTextEmpty(QStringLiteral("")); }), text);
    // A single blank counts as text; the check does not trim.
    EXPECT_EQ(LogicErrorText([] { CheckTextEmpty(QStringLiteral(" ")); }), "");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Exception Expected string variable was empty occurred @ "
                            "'../../src/Utility/ApiChecker::CheckTextEmpty() Line "),
              std::string::npos)
        << lines[0];
}
