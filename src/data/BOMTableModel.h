#pragma once

#include "acoustics/core/BOM.h"

#include <QAbstractTableModel>

namespace orvale {

// The bill of materials as the report tab's table shows it: one row per line (item,
// SKU, description, quantity) in the order the lines were collected, padded with
// empty rows to at least 20. Holds its own copy of the lines. Owned by its Qt
// parent (the report tab); UI thread only.
class BOMTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column : int
    {
        ItemColumn = 0,
        SkuColumn = 1,
        DescriptionColumn = 2,
        QuantityColumn = 3
    };

    static constexpr int kMinimumRows = 20;

    explicit BOMTableModel(QObject* parent = nullptr);
    ~BOMTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The number of lines, without the filler rows.
    unsigned numberOfBomInfoObjects() const;
    // The line at index. Throws (and logs) std::out_of_range "Invalid index for
    // table model" for an index at or past the number of lines.
    const acoustics::BOMInfo& getBomInfo(unsigned index) const;

    // Replaces the lines by a copy of bom, resetting the views.
    void load(const acoustics::BOM& bom);

private:
    acoustics::BOM m_bom;
};

} // namespace orvale
