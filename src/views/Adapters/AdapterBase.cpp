/*
 * Passes the parent on to QObject, so a given parent owns the adapter.
 */
#include "src/views/Adapters/AdapterBase.h"

namespace orvale {

AdapterBase::AdapterBase(QObject* parent) : QObject(parent)
{
}

} // namespace orvale
