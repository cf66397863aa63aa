#pragma once

#include <QTableWidgetItem>

namespace orvale {

// The name cell of an entity list row. An edited name (edit role) that is empty or made
// of spaces only is refused (the cell keeps its name); a longer one is cut to
// kMaxNameLength characters. Other roles are stored as given. Owned by its row.
class EntityNameTableWidgetItem : public QTableWidgetItem
{
public:
    static constexpr int kMaxNameLength = 50;

    using QTableWidgetItem::QTableWidgetItem;

    void setData(int role, const QVariant& value) override;
};

} // namespace orvale
