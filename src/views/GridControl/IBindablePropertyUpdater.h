#pragma once

#include <QString>
#include <QVariant>

namespace orvale {

// Model-to-widget direction: shows a model value in the editor bound under the name,
// without reporting it back.
class IBindablePropertyUpdater
{
public:
    virtual ~IBindablePropertyUpdater() = default;
    virtual void updateBoundPropertyValue(const QString& name, const QVariant& value) = 0;
};

} // namespace orvale
