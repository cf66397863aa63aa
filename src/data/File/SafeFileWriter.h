#pragma once

#include <QByteArray>
#include <QString>

namespace orvale {

// The one way the program replaces a file: the bytes go to a temporary file beside
// the target, which is renamed over the target only once every byte is known to be
// in it. On any failure (no folder, no permission, a full disk, a file-size limit)
// the temporary file is removed and the old file stays as it was, byte for byte.
class SafeFileWriter
{
public:
    enum class Outcome
    {
        Written,    // the file holds exactly the bytes
        NotOpened,  // the temporary file could not be created; nothing was written
        NotWritten, // writing, flushing or renaming failed; the old file is untouched
    };

    // Replaces the file at path with bytes, unchanged (no line-end conversion).
    // On failure, reason (when given) receives the system's explanation.
    static Outcome Write(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
};

} // namespace orvale
