#pragma once

#include <QObject>

namespace orvale {

// The QObject base of the application's non-widget adapters; adds nothing of its own.
class AdapterBase : public QObject
{
    Q_OBJECT

public:
    explicit AdapterBase(QObject* parent = nullptr);
};

} // namespace orvale
