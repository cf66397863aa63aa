// The abort report of the display tests: it names the running test and its wait even
// when the abort comes while GoogleTest holds its own lock, as when a failure is being
// reported (a fatal Qt message printed by a listener, for one).

#include "support/DisplayTestSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Aborts from inside GoogleTest's report of a failure, where GoogleTest holds its lock.
class AbortOnFailure : public ::testing::EmptyTestEventListener
{
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (result.failed())
            std::abort();
    }
};

} // namespace

// Run in a child process by the test below.
TEST(DisplayTestSupportChild, DISABLED_AbortsWhileAFailureIsReported)
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new AbortOnFailure);
    const orvale::test::Waiting waiting("a failure to be reported");
    ADD_FAILURE() << "the failure whose report aborts";
}

TEST(DisplayTestSupportTest, AnAbortWhileGoogleTestHoldsItsLockIsReportedAndEndsTheProcess)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=DisplayTestSupportChild.DISABLED_AbortsWhileAFailureIsReported"});
    // A handler that waits for GoogleTest's lock never ends.
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    const std::string errors = child.readAllStandardError().toStdString();
    ASSERT_TRUE(ended) << "the aborted child hung in its abort handler; its errors:\n" << errors;
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << errors;
    EXPECT_NE(errors.find("\nAborted in DisplayTestSupportChild.DISABLED_AbortsWhileAFailureIsReported while "
                          "waiting for a failure to be reported\n"),
              std::string::npos)
        << errors;
}
