#pragma once

// Writes that fail the way they fail on a full disk, without root and without a
// full disk: a test runs one of its cases again in a child process of this test
// program, which ignores SIGXFSZ and lowers its file-size limit (RLIMIT_FSIZE), so
// that a write past the limit writes what fits and then fails (EFBIG), as a write
// onto a full disk writes what fits and then fails (ENOSPC). The limit stays inside
// the child; the parent only reads whether the child's test passed.
//
//   TEST(Suite, DISABLED_Child) { ... LimitedChildCase() names the case to run ... }
//   TEST(Suite, Cases) { EXPECT_TRUE(PassesInChild("Suite.DISABLED_Child", "case")); }

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace orvale::test {

inline const char* LimitedChildVariable()
{
    return "HALVARD_LIMITED_CHILD_CASE";
}

// The case a child process was started for; empty outside such a child.
inline QString LimitedChildCase()
{
    return qEnvironmentVariable(LimitedChildVariable());
}

// From now on no file of this process grows past `bytes`: a write that would is
// cut short at the limit or fails. Only a child started by PassesInChild may call it.
inline bool LimitFileSize(qint64 bytes)
{
    if (LimitedChildCase().isEmpty())
        return false;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Runs the test named `test` (a disabled one, so that it runs nowhere else) in a child
// process of this program for the case `caseName`; passes when the child's test ran
// and passed, and otherwise carries the child's output.
inline ::testing::AssertionResult PassesInChild(const QString& test, const QString& caseName)
{
    constexpr int kTimeoutMs = 120000;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(LimitedChildVariable()), caseName);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!child.waitForFinished(kTimeoutMs))
    {
        child.kill();
        child.waitForFinished(kTimeoutMs);
        return ::testing::AssertionFailure() << caseName.toStdString() << ": the child did not finish\n"
                                             << child.readAll().toStdString();
    }
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
        !output.contains("[  PASSED  ] 1 test."))
        return ::testing::AssertionFailure() << caseName.toStdString() << ": the child failed (exit code "
                                             << child.exitCode() << ")\n"
                                             << output.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace orvale::test
