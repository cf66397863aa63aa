/*
 * Sets the default log folder, a Logs subfolder of the writable application data location, when
 * the object is constructed.
 */
#include "src/data/Settings/LoggingSettings.h"

#include <QDir>
#include <QStandardPaths>

namespace orvale {

LoggingSettings::LoggingSettings(QObject* parent) : QObject(parent)
{
    m_values.folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QDir::separator() +
                      QStringLiteral("Logs");
}

} // namespace orvale
