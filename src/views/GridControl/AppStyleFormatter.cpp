#include "src/views/GridControl/AppStyleFormatter.h"

namespace orvale {

QString AppStyleFormatter::create(const QString& selector, const std::map<QString, QString>& properties)
{
    QString result;
    if (!selector.isEmpty())
        result = selector + QStringLiteral(" { ");
    for (const auto& entry : properties)
        result += entry.first + QStringLiteral(": ") + entry.second + QStringLiteral("; ");
    // Drops the blank after the last declaration, or the one after an empty rule's brace.
    result.chop(1);
    if (!selector.isEmpty())
        result += QStringLiteral(" }");
    return result;
}

} // namespace orvale
