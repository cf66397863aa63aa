#pragma once

#include <QByteArray>
#include <QString>

namespace orvale::fuzz {

// Starts Qt for a fuzz target: a core application object, the application data
// folder and the platform settings store in a fresh temporary home, so that no real
// settings or recent-file list is read or written. Call once, before anything else.
void StartQt();

// The temporary home.
QString Home();

// Writes the bytes to the path, replacing the file; false when it cannot.
bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// Ends the process with the message on standard error: a broken promise of the code
// under test, which libFuzzer then reports with its input.
[[noreturn]] void Fail(const char* what);

} // namespace orvale::fuzz
