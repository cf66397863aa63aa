// The configure and run commands run by bash in temporary folders, with stub commands
// first on PATH in place of cmake, the package tools, the compilers and xdpyinfo: each
// stub notes its call in a log, so that a test sees what a script ran and in which
// order, and nothing is installed, built or fetched.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const QString kSource = QStringLiteral(HALVARD_SOURCE_DIR);

// Writes a file, made executable when asked, creating its folder.
void Write(const QString& path, const QByteArray& content, bool executable = false)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
    file.close();
    if (executable)
    {
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser));
    }
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stub command: notes its name and arguments in $STUB_LOG, then runs the given lines.
QByteArray Stub(const char* name, const char* body = "exit 0")
{
    return QByteArray("#!/bin/sh\necho \"") + name + " $*\" >>\"$STUB_LOG\"\n" + body + "\n";
}

struct Result
{
    int status = -1;
    std::string output; // standard output and error
};

class ScriptFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QDir().mkpath(bin()));
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty());
    }

    QString path(const QString& name) const { return m_home.path() + "/" + name; }
    QString bin() const { return path(QStringLiteral("stubs")); }
    QString log() const { return path(QStringLiteral("calls.log")); }

    // The stub calls noted, one a line.
    QStringList Calls() const
    {
        return QString::fromUtf8(Read(log())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Runs bash with the arguments in the folder, the stubs first on the given PATH.
    Result Bash(const QStringList& arguments, const QString& folder, const QString& pathRest,
                const QProcessEnvironment& extra = QProcessEnvironment()) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "HALVARD_BUILD_DIR"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("STUB_LOG"), log());
        environment.insert(QStringLiteral("STUB_DIR"), bin());
        environment.insert(QStringLiteral("PATH"), bin() + ":" + pathRest);
        for (const QString& name : extra.keys())
            environment.insert(name, extra.value(name));
        QProcess bash;
        bash.setProcessEnvironment(environment);
        bash.setWorkingDirectory(folder);
        bash.setProcessChannelMode(QProcess::MergedChannels);
        bash.start(QStandardPaths::findExecutable(QStringLiteral("bash")), arguments);
        Result result;
        if (!bash.waitForFinished(60000))
        {
            bash.kill();
            bash.waitForFinished();
            result.output = "(did not finish within 60 s)";
            return result;
        }
        result.output = bash.readAll().toStdString();
        result.status = bash.exitStatus() == QProcess::NormalExit ? bash.exitCode() : -1;
        return result;
    }

private:
    QTemporaryDir m_home;
};

// --- scripts/configure.sh ---------------------------------------------------------------

// A CMake cache as the given generator and C++ compiler leave it.
QByteArray Cache(const QString& generator, const QString& compiler)
{
    return ("# This is the CMakeCache file.\nCMAKE_BUILD_TYPE:STRING=Debug\nCMAKE_CXX_COMPILER:FILEPATH=" + compiler
            + "\nCMAKE_GENERATOR:INTERNAL=" + generator + "\n")
        .toUtf8();
}

class ConfigureScriptTest : public ScriptFolder
{
protected:
    void SetUp() override
    {
        ScriptFolder::SetUp();
        // cmake notes its call; the compilers are files that exist, clang++ a link to
        // clang++-15 as the alternatives system makes it.
        Write(bin() + "/cmake", Stub("cmake"), true);
        Write(bin() + "/clang++-15", Stub("clang++-15"), true);
        Write(bin() + "/g++", Stub("g++"), true);
        ASSERT_TRUE(QFile::link(bin() + "/clang++-15", bin() + "/clang++"));
    }

    // A build folder with a cache, CMake's folder of its own and a user's files.
    void BuildFolder(const QString& folder, const QByteArray& cache) const
    {
        Write(folder + "/CMakeCache.txt", cache);
        Write(folder + "/CMakeFiles/3.25.1/CMakeCXXCompiler.cmake", "set(CMAKE_CXX_COMPILER \"x\")\n");
        Write(folder + "/notes.txt", "the user's own notes\n");
        Write(folder + "/measurements/hall.csv", "1,2,3\n");
    }

    Result Configure(const QString& folder, const QString& buildFolder, const QStringList& options = {}) const
    {
        return Bash(QStringList{kSource + "/scripts/configure.sh", buildFolder} + options, folder,
                    qEnvironmentVariable("PATH"));
    }
};

// A folder that another generator or compiler configured loses CMake's cache and folder
// and nothing else; a cache of the compiler the call takes, under any of its names, is
// kept; cmake is then called with Ninja and clang.
TEST_F(ConfigureScriptTest, AForeignCacheGoesAndNothingElse)
{
    struct Case
    {
        const char* what;
        QString generator;
        QString compiler;
        QStringList options;
        bool cacheKept;
    };
    const std::vector<Case> cases = {
        {"gcc and make", "Unix Makefiles", "/usr/bin/c++", {}, false},
        {"g++ and Ninja", "Ninja", bin() + "/g++", {}, false},
        {"clang++ and make", "Unix Makefiles", bin() + "/clang++", {}, false},
        {"clang++ and Ninja", "Ninja", bin() + "/clang++", {}, true},
        {"clang++-15, which clang++ leads to", "Ninja", bin() + "/clang++-15", {}, true},
        {"clang++-15, asked for", "Ninja", bin() + "/clang++-15", {"-DCMAKE_CXX_COMPILER=clang++-15"}, true},
        {"clang++-15, asked for by a typed option", "Ninja", bin() + "/clang++-15",
         {"-D", "CMAKE_CXX_COMPILER:FILEPATH=clang++-15"}, true},
        {"clang++-15, g++ asked for", "Ninja", bin() + "/clang++-15", {"-DCMAKE_CXX_COMPILER=g++"}, false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const QString folder = path(QStringLiteral("build%1").arg(++n));
        BuildFolder(folder, Cache(c.generator, c.compiler));
        QFile::remove(log());
        const Result result = Configure(path(QString()), folder, c.options);
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_TRUE(QFile::exists(folder + "/notes.txt"));
        EXPECT_TRUE(QFile::exists(folder + "/measurements/hall.csv"));
        EXPECT_EQ(QFile::exists(folder + "/CMakeCache.txt"), c.cacheKept);
        EXPECT_EQ(QFile::exists(folder + "/CMakeFiles/3.25.1/CMakeCXXCompiler.cmake"), c.cacheKept);
        const QStringList calls = Calls();
        ASSERT_EQ(calls.size(), 1) << calls.join(" | ").toStdString();
        EXPECT_TRUE(calls[0].startsWith("cmake -G Ninja -S " + kSource + " -B " + folder
                                        + " -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"))
            << calls[0].toStdString();
    }
}

// "configure.sh ." in a checkout that was configured in place by hand, with gcc: the
// checkout stays whole.
TEST_F(ConfigureScriptTest, AnInSourceBuildKeepsTheCheckout)
{
    const QString checkout = path(QStringLiteral("checkout"));
    Write(checkout + "/scripts/configure.sh", Read(kSource + "/scripts/configure.sh"), true);
    Write(checkout + "/CMakeLists.txt", "project(x)\n");
    Write(checkout + "/src/main.cpp", "int main() {}\n");
    BuildFolder(checkout, Cache(QStringLiteral("Unix Makefiles"), QStringLiteral("/usr/bin/c++")));

    const Result result = Bash({QStringLiteral("scripts/configure.sh"), QStringLiteral(".")}, checkout,
                               qEnvironmentVariable("PATH"));
    EXPECT_EQ(result.status, 0) << result.output;
    for (const char* kept : {"CMakeLists.txt", "src/main.cpp", "scripts/configure.sh", "notes.txt"})
        EXPECT_TRUE(QFile::exists(checkout + "/" + kept)) << kept;
    EXPECT_FALSE(QFile::exists(checkout + "/CMakeCache.txt"));
    EXPECT_FALSE(QFile::exists(checkout + "/CMakeFiles"));
    EXPECT_EQ(Calls().join(" | ").toStdString(),
              ("cmake -G Ninja -S " + checkout + " -B . -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
                  .toStdString());
}

// --- scripts/run.sh -----------------------------------------------------------------------

// The run command in a checkout of its own (its scripts, no JUCE unpacked, no build), on
// a PATH of the stubs and the few plain tools the scripts use, so that a package the
// stubs leave out is missing. The package tools are stubs: dpkg-query reports every
// package installed but those named in $STUB_MISSING, "apt-get install x11-utils" puts
// the xdpyinfo stub in place, "apt-get download" fails. xdpyinfo answers when
// $STUB_DISPLAY_ANSWERS is set.
class RunScriptTest : public ScriptFolder
{
protected:
    void SetUp() override
    {
        ScriptFolder::SetUp();
        for (const char* script : {"run.sh", "setup-deps.sh", "configure.sh", "install-appdata.sh"})
            Write(checkout() + "/scripts/" + script, Read(kSource + "/scripts/" + script), true);
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("home"))));

        Write(bin() + "/dpkg-query",
              Stub("dpkg-query", "for p; do :; done\n"
                                 "case \" $STUB_MISSING \" in *\" $p \"*) exit 1;; esac\n"
                                 "printf 'install ok installed'"),
              true);
        Write(bin() + "/apt-get",
              Stub("apt-get", "case \" $* \" in *\" download \"*) exit 100;; esac\n"
                              "case \" $* \" in *\" install \"*x11-utils*) cp \"$STUB_DIR/../xdpyinfo\" "
                              "\"$STUB_DIR/xdpyinfo\";; esac"),
              true);
        Write(bin() + "/dpkg", Stub("dpkg"), true);
        Write(bin() + "/cmake", Stub("cmake"), true);
        Write(bin() + "/nproc", Stub("nproc", "echo 2"), true);
        Write(path(QStringLiteral("xdpyinfo")),
              Stub("xdpyinfo", "[ -n \"$STUB_DISPLAY_ANSWERS\" ] || { echo 'unable to open display' >&2; exit 1; }"),
              true);

        // The plain tools, each linked in by name.
        const QString tools = path(QStringLiteral("tools"));
        ASSERT_TRUE(QDir().mkpath(tools));
        for (const char* tool : {"bash", "sh", "dirname", "grep", "timeout", "id", "mktemp", "rm", "mkdir", "sed",
                                 "readlink", "cp", "cat", "find", "env"})
        {
            const QString found = QStandardPaths::findExecutable(QString::fromLatin1(tool));
            ASSERT_FALSE(found.isEmpty()) << tool;
            ASSERT_TRUE(QFile::link(found, tools + "/" + tool)) << tool;
        }
    }

    QString checkout() const { return path(QStringLiteral("checkout")); }

    void InstallXdpyinfo() const
    {
        ASSERT_TRUE(QFile::copy(path(QStringLiteral("xdpyinfo")), bin() + "/xdpyinfo"));
    }

    Result Run(const QProcessEnvironment& extra) const
    {
        return Bash({QStringLiteral("scripts/run.sh")}, checkout(), path(QStringLiteral("tools")), extra);
    }
};

QProcessEnvironment Environment(std::initializer_list<std::pair<const char*, const char*>> values)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : values)
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return environment;
}

// A display that is not there is refused before the set-up runs: nothing is queried,
// installed or built. Only the package of the display check itself, when it is
// missing, is installed first, and alone.
TEST_F(RunScriptTest, ADisplayThatDoesNotAnswerIsRefusedBeforeTheSetUp)
{
    struct Case
    {
        const char* what;
        bool xdpyinfo;
        QProcessEnvironment environment;
        const char* message;
        QStringList calls;
    };
    const std::vector<Case> cases = {
        {"no DISPLAY", true, Environment({}), "No display to show Halvard on (DISPLAY is not set)", {}},
        {"a DISPLAY that does not answer", true, Environment({{"DISPLAY", ":97"}}),
         "The display :97 does not answer", {"xdpyinfo "}},
        {"a Wayland display without a socket", true,
         Environment({{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-9"}}),
         "The Wayland display wayland-9 does not answer", {}},
        {"no xdpyinfo, a DISPLAY that does not answer", false,
         Environment({{"DISPLAY", ":97"}, {"STUB_MISSING", "x11-utils"}}), "The display :97 does not answer",
         {"dpkg-query -W -f=${Status} x11-utils", "apt-get update -qq",
          "apt-get install -y -qq --no-install-recommends x11-utils", "xdpyinfo "}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QFile::remove(log());
        QFile::remove(bin() + "/xdpyinfo");
        if (c.xdpyinfo)
            InstallXdpyinfo();
        const Result result = Run(c.environment);
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_EQ(Calls().join(" | ").toStdString(), c.calls.join(" | ").toStdString());
    }
}

// A display that answers: the set-up follows the check (here it stops at the download
// of JUCE's module, which the stub refuses).
TEST_F(RunScriptTest, TheSetUpFollowsADisplayThatAnswers)
{
    InstallXdpyinfo();
    const Result result = Run(Environment({{"DISPLAY", ":97"}, {"STUB_DISPLAY_ANSWERS", "1"}}));
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("Could not download juce-modules-source-data"), std::string::npos)
        << result.output;
    const QStringList calls = Calls();
    ASSERT_GE(calls.size(), 3) << calls.join(" | ").toStdString();
    EXPECT_EQ(calls[0].toStdString(), "xdpyinfo ");
    EXPECT_EQ(calls[1].toStdString(), "dpkg-query -W -f=${Status} build-essential");
    EXPECT_GT(calls.filter(QRegularExpression(QStringLiteral("^dpkg-query "))).size(), 10); // the whole set-up
    EXPECT_TRUE(calls.filter(QRegularExpression(QStringLiteral("^cmake "))).isEmpty());
}

} // namespace
