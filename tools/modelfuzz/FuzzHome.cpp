/*
 * Sets Qt up around a temporary folder and provides the small file helpers of the fuzz targets.
 * StartQt stores the folder's path in a string shared through HomeFolder, and Home returns it, so
 * Home is empty until StartQt has run. Fail aborts the process rather than returning an error.
 */
#include "FuzzHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orvale::fuzz {

namespace {

QString& HomeFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void StartQt()
{
    // Static, because QCoreApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "modelfuzz";
    static char* argv[] = {name, nullptr};
    static auto app = std::make_unique<QCoreApplication>(argc, argv);
    static QTemporaryDir home;
    if (!home.isValid())
        Fail("no temporary folder");
    HomeFolder() = home.path();
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QString store = home.path() + "/store";
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, store);
}

QString Home()
{
    return HomeFolder();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Fail(const char* what)
{
    std::fprintf(stderr, "modelfuzz: %s\n", what);
    std::abort();
}

} // namespace orvale::fuzz
