#include "src/Utility/BaseFileName.h"

namespace orvale {

QString baseFileName(const QString& path)
{
    // mid(lastIndexOf + 1) takes the whole text when the separator is absent (-1).
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.left(dot);
}

} // namespace orvale
