/*
 * Screens edit-role writes to a name cell: trimming only tests for blank text, so " Hall " is
 * stored with its spaces.
 */
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"

namespace orvale {

void EntityNameTableWidgetItem::setData(int role, const QVariant& value)
{
    if (role != Qt::EditRole) {
        QTableWidgetItem::setData(role, value);
        return;
    }
    const QString text = value.toString();
    if (text.isEmpty() || text.trimmed().isEmpty())
        return;
    QTableWidgetItem::setData(role, text.left(kMaxNameLength));
}

} // namespace orvale
