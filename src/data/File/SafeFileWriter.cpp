#include "src/data/File/SafeFileWriter.h"

#include <QLocale>
#include <QSaveFile>

#include <algorithm>

namespace orvale {

namespace {

// A byte count with its thousands grouped, the same in every locale: 23,860.
QString Grouped(qint64 count)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
}

} // namespace

SafeFileWriter::Outcome SafeFileWriter::Write(const QString& path, const QByteArray& bytes, QString* reason)
{
    QSaveFile file(path);
    // The temporary file is removed when `file` goes out of scope without a commit.
    const auto fail = [&file, reason](Outcome outcome, const QString& why) {
        if (reason != nullptr)
            *reason = why;
        file.cancelWriting();
        return outcome;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(Outcome::NotOpened, file.errorString());

    // Qt keeps a small write in its buffer and reports it written; the buffer reaches
    // the file only inside commit(), which (Qt 5.15) renames the temporary file over
    // the target even when that last write failed, as on a full disk. So the buffer is
    // flushed and checked here, and the size of the temporary file compared, before
    // commit() may rename anything.
    const qint64 accepted = file.write(bytes);
    if (accepted != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError)
    {
        // A write the system cut short (a full disk, a file-size limit) leaves Qt with
        // no reason of its own ("Unknown error"): the count says what happened. What
        // is still in Qt's buffer never reached the file.
        const qint64 written = std::max<qint64>(0, accepted) - file.bytesToWrite();
        if (written > 0 && written < bytes.size())
            return fail(Outcome::NotWritten, QStringLiteral("%1 of %2 bytes written")
                                                 .arg(Grouped(written), Grouped(bytes.size())));
        return fail(Outcome::NotWritten, file.errorString());
    }
    const qint64 size = file.size();
    if (size != bytes.size())
        return fail(Outcome::NotWritten,
                    QStringLiteral("the file holds %1 of %2 bytes").arg(size).arg(bytes.size()));
    if (!file.commit())
        return fail(Outcome::NotWritten, file.errorString());
    return Outcome::Written;
}

} // namespace orvale
