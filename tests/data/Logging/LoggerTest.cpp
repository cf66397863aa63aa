/*
 * Drives the process-wide logger through its own interface and through the DuskwingLogger facade,
 * and compares what reaches the log file, the listener and the facade's signal. Lines are queued
 * by log and delivered later, so a test has to wait for delivery or close the file before it
 * compares. Because the logger is shared, the fixture puts its state back after each of its tests.
 * What happens at process exit or before the first configure needs a fresh logger, so those cases
 * run this same test program again as a child and read the log file it leaves.
 */
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Logging/Logger.h"
#include "src/data/Settings/AppSettings.h"
#include "support/LogCapture.h"
#include "support/ReadOnlyFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>
#include <thread>

using namespace orvale;
using orvale::test::LogCapture;

namespace {

// A file that cannot be opened gives an empty list. getline drops the line ends, so the result can
// be compared directly with the lines a listener received.
std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Leaves the process-wide logger as the tests found it: no file, no listener,
// no standard output, the previous threshold.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override { m_level = Logger::instance()->logLevel(); }
    void TearDown() override
    {
        // Flushing comes first, while this test's file and listener are still attached; otherwise
        // lines still queued could turn up in the next test's output.
        Logger::instance()->flush(LogCapture::FlushTimeoutMs);
        Logger::instance()->openLogFile(nullptr);
        Logger::instance()->setReportToStdOut(false);
        Logger::instance()->setEventListener(nullptr);
        Logger::instance()->setLogLevel(m_level);
    }

    LogLevel::LogLevelType m_level = LogLevel::Error;
};

} // namespace

TEST_F(LoggerTest, ThresholdDecidesWhichLinesAreQueued)
{
    struct Case { int threshold; int level; bool queued; };
    // A line is queued when its level is at least the threshold: with threshold 3, level 2 is
    // dropped and level 3 passes. Threshold 0 needs a rule of its own, since by that comparison it
    // would let everything through, yet it blocks even level 4. Level 5 has no name but still
    // passes threshold 2.
    const Case cases[] = {
        {0, 4, false}, {0, 1, false}, {4, 4, true}, {4, 3, false}, {4, 0, false},
        {1, 0, false}, {1, 1, true},  {3, 2, false}, {3, 3, true}, {2, 5, true},
    };
    LogCapture capture;
    for (const Case& c : cases)
    {
        // Emptied for each case, so that the count below is 1 or 0 for this line alone.
        capture.clear();
        Logger::instance()->setLogLevel(static_cast<LogLevel::LogLevelType>(c.threshold));
        const bool queued = Logger::instance()->log(static_cast<LogLevel::LogLevelType>(c.level), "line");
        EXPECT_EQ(queued, c.queued) << "threshold " << c.threshold << " level " << c.level;
        EXPECT_EQ(capture.lines().size(), c.queued ? 1u : 0u) << "threshold " << c.threshold << " level " << c.level;
    }
    capture.clear();
    // With the lowest threshold set, the null text is the only reason left for log to refuse the
    // line.
    Logger::instance()->setLogLevel(LogLevel::Debug);
    EXPECT_FALSE(Logger::instance()->log(LogLevel::Error, nullptr));
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(LoggerTest, LogFileIsNamedAfterLocalStartTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name holds whole seconds, read from a clock that may lag this one by a tick:
    // the window starts one second before the whole second in which the call began.
    QDateTime before = QDateTime::currentDateTime();
    // A call begun at 12:00:05.300 gives 12:00:05.000 after the milliseconds are taken off, and a
    // window that starts at 12:00:04.
    before = before.addMSecs(-before.time().msec()).addSecs(-1);
    Logger::instance()->openLogFile(dir.path().toUtf8().constData());
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    EXPECT_EQ(Logger::instance()->logFilePath(), dir.path().toStdString() + "/");
    const QString file = QString::fromStdString(Logger::instance()->logFile());
    // The folder is escaped because a temporary path may hold characters with a meaning in a
    // pattern, such as a dot. The anchors rule out any extra text around the name.
    const QRegularExpression pattern(
        "^" + QRegularExpression::escape(dir.path() + "/") +
        "HalvardApp_(\\d{4})_(\\d{2})_(\\d{2})_(\\d{2})_(\\d{2})_(\\d{2})\\.log$");
    const auto match = pattern.match(file);
    ASSERT_TRUE(match.hasMatch()) << file.toStdString();
    // Built without a time zone, this is local time, as currentDateTime is, so the comparisons
    // below also prove that the name uses local time and not UTC.
    const QDateTime stamp(QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()),
                          QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt()));
    EXPECT_LE(before, stamp);
    EXPECT_GE(after, stamp);
    EXPECT_TRUE(QFile::exists(file));

    Logger::instance()->openLogFile(nullptr);
    EXPECT_EQ(Logger::instance()->logFilePath(), "");
    EXPECT_EQ(Logger::instance()->logFile(), "");
}

TEST_F(LoggerTest, FolderSeparatorIsAddedOnlyWhenMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // A trailing backslash is kept as the separator (here it becomes part of the file name).
    const std::string backslash = dir.path().toStdString() + "/sub\\";
    Logger::instance()->openLogFile(backslash.c_str());
    EXPECT_EQ(Logger::instance()->logFilePath(), backslash);
    // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
    // test.
    EXPECT_EQ(Logger::instance()->logFile().rfind(backslash + "HalvardApp_", 0), 0u);

    const std::string slash = dir.path().toStdString() + "/";
    Logger::instance()->openLogFile(slash.c_str());
    EXPECT_EQ(Logger::instance()->logFilePath(), slash);

    // The empty text means the current folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Logger::instance()->openLogFile("");
    EXPECT_EQ(Logger::instance()->logFilePath(), "./");
    EXPECT_EQ(Logger::instance()->logFile().rfind("./HalvardApp_", 0), 0u);
    Logger::instance()->openLogFile(nullptr);
    // The current folder belongs to the whole process, so it is put back before the temporary
    // folder is removed at the end of the test.
    QDir::setCurrent(previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QStringList() << "HalvardApp_*.log", QDir::Files).size(), 1);
}

TEST_F(LoggerTest, UnopenableFileLeavesFileLoggingOff)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // openLogFile does not create missing folders. After the failure both names are empty, so
    // neither reports a file that was never opened.
    Logger::instance()->openLogFile((dir.path() + "/missing/folder").toUtf8().constData());
    EXPECT_EQ(Logger::instance()->logFilePath(), "");
    EXPECT_EQ(Logger::instance()->logFile(), "");

    LogCapture capture;
    EXPECT_TRUE(Logger::instance()->log(LogLevel::Error, "still reaches the listener"));
    EXPECT_TRUE(capture.contains("still reaches the listener"));
}

TEST_F(LoggerTest, LinesFromManyThreadsReachFileAndListenerWholeAndInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Logger::instance()->openLogFile(dir.path().toUtf8().constData());
    // The name is taken while the file is open, because closing it below resets logFile to the
    // empty text.
    const std::string file = Logger::instance()->logFile();
    ASSERT_FALSE(file.empty());

    LogCapture capture(LogLevel::Info);
    constexpr int threads = 4;
    constexpr int perThread = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
            {
                const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i);
                Logger::instance()->log(LogLevel::Warning, text.c_str());
            }
        });
    }
    for (auto& w : workers)
        w.join();

    const auto received = capture.lines();
    // The file is closed before it is read, so that no line is still on its way to it.
    Logger::instance()->openLogFile(nullptr);
    const auto written = readLines(file);

    ASSERT_EQ(received.size(), static_cast<size_t>(threads * perThread));
    // This compares order as well as content: both destinations must see the same interleaving of
    // the four threads.
    EXPECT_EQ(written, received);

    const std::regex line(R"(^\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2}\.\d{3} \(W\): thread (\d) line (\d+)$)");
    // Holds the line number expected next from each thread; operator[] starts a new entry at 0.
    // Threads may interleave freely, but each one's own lines must rise without gaps: 2/0, 0/0,
    // 2/1 passes, while 2/1 before 2/0 fails.
    std::map<int, int> next;
    for (const std::string& l : received)
    {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        const int t = std::stoi(m[1]);
        EXPECT_EQ(std::stoi(m[2]), next[t]++) << l;
    }
}

TEST_F(LoggerTest, FacadeFormatsSourcePlaceAndExceptions)
{
    LogCapture capture;
    DuskwingLogger* logger = DuskwingLogger::instance();
    EXPECT_TRUE(logger->logStdEx(std::out_of_range("bad index"), "src/a", "f", 12));
    EXPECT_TRUE(logger->logUnkEx("src/b.cpp", "Load", 7));
    EXPECT_TRUE(logger->logFileInfo(LogLevel::Info, "Unable to read property x", "c.cpp", "Read", 0));
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "e" is one.
    EXPECT_TRUE(logger->log(LogLevel::Debug, QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e \xE2\x9C\x93")));

    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 4u);
    // Only the end is compared, since each line begins with the current time. The size check comes
    // first because the unsigned subtraction would wrap around for a line shorter than the tail.
    const auto endsWith = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(endsWith(lines[0], " (E): Exception bad index occurred @ 'src/a::f() Line 12'")) << lines[0];
    EXPECT_TRUE(endsWith(lines[1], " (E): Unknown exception occurred @ 'src/b.cpp::Load() Line 7'")) << lines[1];
    EXPECT_TRUE(endsWith(lines[2], " (I): Unable to read property x occurred @ 'c.cpp::Read() Line 0'")) << lines[2];
    EXPECT_TRUE(endsWith(lines[3], " (D): Gr\xC3\xB6\xC3\x9F" "e \xE2\x9C\x93")) << lines[3];
}

TEST_F(LoggerTest, FacadeEmitsWrittenLinesAsSignal)
{
    DuskwingLogger* logger = DuskwingLogger::instance();
    Logger::instance()->setLogLevel(LogLevel::Debug);
    QStringList received;
    QObject context;
    // The context object lives in this thread, so a signal emitted from another thread is queued
    // and the lambda runs inside processEvents below; received therefore needs no lock. The
    // context is declared after received and so is destroyed first, which ends the connection
    // while the list still exists.
    QObject::connect(logger, &DuskwingLogger::logEventRx, &context, [&](QString msg) { received << msg; });
    logger->setEventListener();
    logger->log(LogLevel::Warning, QStringLiteral("to the log window \u00e9"));

    QElapsedTimer timer;
    timer.start();
    // The event loop has to be run by hand for a queued signal to arrive. After ten seconds the
    // wait ends, so a lost signal fails the size check instead of hanging the test.
    while (received.isEmpty() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received.first().endsWith(QStringLiteral(" (W): to the log window \u00e9"))) << received.first().toStdString();
}

namespace {

// Creates matching log files whose modification times grow with their index.
QStringList makeOldLogs(const QString& folder, int count)
{
    QStringList names;
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < count; ++i)
    {
        // The index is padded to two digits, so 3 gives "..._00_03.log" and, for up to 100 files,
        // name order agrees with age order.
        const QString name = QString("HalvardApp_2000_01_01_00_00_%1.log").arg(i, 2, 10, QChar('0'));
        QFile f(folder + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\n");
        f.flush(); // a later flush would move the time again
        // Steps of a minute keep the ages distinct even where a file system stores times coarsely.
        EXPECT_TRUE(f.setFileTime(base.addSecs(60 * i), QFileDevice::FileModificationTime));
        f.close();
        names << name;
    }
    return names;
}

// Opening for writing creates the file empty; an existing file would lose its content.
void touch(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST_F(LoggerTest, ConfigurePrunesOldestLogsAndOpensNewOne)
{
    struct Case { int keep; int oldKept; };
    // The limit counts the new log too: keep 10 leaves 9 old files, and keep 1 leaves none. Zero
    // and negative limits turn pruning off, and 20 is more than there are files, so all 10 stay.
    const Case cases[] = {{10, 9}, {3, 2}, {1, 0}, {0, 10}, {-2, 10}, {20, 10}};
    for (const Case& c : cases)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QStringList old = makeOldLogs(dir.path(), 10);
        // Each name misses the log file pattern in a different way: another prefix, another
        // extension, and text before the prefix. Pruning must leave them alone.
        const QStringList others = {"other.log", "HalvardApp_notes.txt", "MyHalvardApp_1.log"};
        for (const QString& o : others)
            touch(dir.path() + "/" + o);

        DuskwingLoggerConfig config;
        config.logFolder = dir.path();
        config.filesToKeep = c.keep;
        config.logLevel = LogLevel::Info;
        ASSERT_TRUE(DuskwingLogger::instance()->configure(config)) << c.keep;
        EXPECT_EQ(Logger::instance()->logLevel(), LogLevel::Info);
        EXPECT_EQ(Logger::instance()->logFilePath(), dir.path().toStdString() + "/");

        const QString current = QFileInfo(QString::fromStdString(Logger::instance()->logFile())).fileName();
        for (int i = 0; i < old.size(); ++i)
        {
            // The list runs from oldest to newest: with keep 3, two old files stay, so indexes 8
            // and 9 must exist and 0 to 7 must be gone.
            const bool shouldExist = i >= old.size() - c.oldKept; // the newest ones survive
            EXPECT_EQ(QFile::exists(dir.path() + "/" + old[i]), shouldExist) << "keep " << c.keep << " " << i;
        }
        for (const QString& o : others)
            EXPECT_TRUE(QFile::exists(dir.path() + "/" + o)) << o.toStdString();
        EXPECT_TRUE(QFile::exists(dir.path() + "/" + current));
        // Closed before the temporary folder that holds the log is removed at the end of this
        // pass.
        Logger::instance()->openLogFile(nullptr);
    }
}

TEST_F(LoggerTest, ConfigureOnMissingFolderFailsAndKeepsSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Logger::instance()->setLogLevel(LogLevel::Warning);
    // Level and standard output differ from the current state, so a setting applied before the
    // folder is found missing would show in the checks below.
    DuskwingLoggerConfig config{true, dir.path() + "/nowhere", 5, LogLevel::Debug};
    EXPECT_FALSE(DuskwingLogger::instance()->configure(config));
    EXPECT_EQ(Logger::instance()->logLevel(), LogLevel::Warning);
    EXPECT_FALSE(Logger::instance()->isReportingToStdOut());
    EXPECT_EQ(Logger::instance()->logFilePath(), "");

    // An empty folder means no file at all, and succeeds.
    Logger::instance()->openLogFile(dir.path().toUtf8().constData());
    config.logFolder.clear();
    config.reportToStdOut = false;
    EXPECT_TRUE(DuskwingLogger::instance()->configure(config));
    EXPECT_EQ(Logger::instance()->logFilePath(), "");
    EXPECT_EQ(Logger::instance()->logLevel(), LogLevel::Debug);
}

TEST_F(LoggerTest, ConfigureFailsWhenOldLogCannotBeDeleted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList old = makeOldLogs(dir.path(), 3);
    Logger::instance()->setLogLevel(LogLevel::Error);
    {
        test::ReadOnlyFolder readOnly(dir.path());
        // Some accounts, such as the superuser, can write despite the folder's permissions; the
        // deletion would then succeed and there would be no failure to test.
        if (!readOnly.isReadOnly())
            GTEST_SKIP() << "cannot make a folder read-only here";
        // Keeping 2 files leaves room for one old log beside the new one, so two of the three have
        // to be deleted, which the folder prevents.
        DuskwingLoggerConfig config{true, dir.path(), 2, LogLevel::Debug};
        EXPECT_FALSE(DuskwingLogger::instance()->configure(config));
    }
    EXPECT_EQ(Logger::instance()->logLevel(), LogLevel::Error);
    EXPECT_FALSE(Logger::instance()->isReportingToStdOut());
    EXPECT_EQ(Logger::instance()->logFilePath(), "");
    for (const QString& name : old)
        EXPECT_TRUE(QFile::exists(dir.path() + "/" + name)) << name.toStdString();
}

// Run in a child process by the test below: logs many lines and lets the process
// end, so that the logger's destruction has to drain its queue.
TEST(LoggerExitChild, DISABLED_LogsAndExits)
{
    // Set by the parent test only; without it the child has nowhere to write and fails at once.
    const QByteArray folder = qgetenv("HALVARD_TEST_LOG_DRAIN_FOLDER");
    ASSERT_FALSE(folder.isEmpty());
    DuskwingLoggerConfig config{false, QString::fromUtf8(folder), 0, LogLevel::Debug};
    ASSERT_TRUE(DuskwingLogger::instance()->configure(config));
    for (int i = 0; i < 5000; ++i)
        DuskwingLogger::instance()->log(LogLevel::Info, ("queued before exit " + std::to_string(i)).c_str());
    // No flush comes before this, so lines still queued depend on the logger's destruction.
    // std::exit destroys static objects, which a harsher end such as std::_Exit would not do.
    std::exit(0);
}

TEST(LoggerExit, EveryQueuedLineIsWrittenAtExit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HALVARD_TEST_LOG_DRAIN_FOLDER", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    // A disabled test runs only with the first option, and the filter limits the child to that one
    // test, so it does not start children of its own.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=LoggerExitChild.DISABLED_LogsAndExits"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    const QStringList files = QDir(dir.path()).entryList(QStringList() << "HalvardApp_*.log", QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const auto lines = readLines((dir.path() + "/" + files.first()).toStdString());
    // The count shows that nothing was lost or doubled; the last line is 4999 because numbering
    // starts at 0.
    ASSERT_EQ(lines.size(), 5000u);
    EXPECT_NE(lines.back().find("(I): queued before exit 4999"), std::string::npos) << lines.back();
}

// Run in a child process by the test below, whose logger has not been set up: a
// settings file that cannot be read is refused before the log file exists, as at
// start-up, and only then is the logger configured.
TEST(LoggerEarlyLinesChild, DISABLED_RefusesTheSettingsThenConfigures)
{
    const QByteArray logFolder = qgetenv("HALVARD_TEST_EARLY_LOG_FOLDER");
    ASSERT_FALSE(logFolder.isEmpty());
    // Test mode moves Qt's standard locations away from the user's real ones, and must be on
    // before the settings folder is looked up, or the damaged file could replace real settings.
    QStandardPaths::setTestModeEnabled(true);
    const QString settingsFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(settingsFolder));
    QFile damaged(settingsFolder + "/Settings.xml");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Theme is still open when UI is closed, so this is not well-formed XML and cannot be parsed.
    damaged.write("<Settings><UI><Theme>Night</UI>");
    damaged.close();
    AppSettings::Instance();
    // As at start-up, where the writer has long delivered the refusal (to no file)
    // before the settings say where the log goes.
    ASSERT_TRUE(Logger::instance()->flush(10000));
    DuskwingLoggerConfig config{false, QString::fromUtf8(logFolder), 0, LogLevel::Error};
    ASSERT_TRUE(DuskwingLogger::instance()->configure(config));
    DuskwingLogger::instance()->log(LogLevel::Error, "after the set-up");
    // Exit code 3 tells the parent that the queue was not drained in time, as opposed to a failed
    // check in the child.
    std::exit(Logger::instance()->flush(10000) ? 0 : 3);
}

TEST(LoggerEarlyLines, WhatWasLoggedBeforeTheLogFileExistedOpensIt)
{
    QTemporaryDir home;
    QTemporaryDir logs;
    ASSERT_TRUE(home.isValid() && logs.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Where Qt derives the settings folder from HOME, the damaged file ends up in a temporary
    // folder that is removed with this test.
    env.insert("HOME", home.path());
    env.insert("HALVARD_TEST_EARLY_LOG_FOLDER", logs.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=LoggerEarlyLinesChild.DISABLED_RefusesTheSettingsThenConfigures"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    const QStringList files = QDir(logs.path()).entryList(QStringList() << "HalvardApp_*.log", QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const auto lines = readLines((logs.path() + "/" + files.first()).toStdString());
    // Both positions start at the line count, which stands for "not found"; the two assertions
    // after the loop rule that out before the order is compared.
    std::size_t refusal = lines.size();
    std::size_t after = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].find("(E): Unable to read settings file") != std::string::npos)
            refusal = i;
        if (lines[i].find("(E): after the set-up") != std::string::npos)
            after = i;
    }
    ASSERT_LT(refusal, lines.size());
    ASSERT_LT(after, lines.size());
    // The refusal was logged before there was a file, so the logger must have held it back and
    // written it ahead of later lines.
    EXPECT_LT(refusal, after);
}
