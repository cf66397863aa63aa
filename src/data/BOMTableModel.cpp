/*
 * Feeds a BOM to Qt views as a flat table with one item per row. load copies the BOM in between
 * the reset signals, and views then pull counts, headings and cell values from that copy. Short
 * lists are padded with blank rows, so the row count may exceed the item count and data tests rows
 * against the items instead.
 */
#include "src/data/BOMTableModel.h"

#include "src/data/Logging/DuskwingLogger.h"

#include <stdexcept>

namespace orvale {

namespace {
// Goes with the column cases in headerData and data; a new column needs all three changed.
constexpr int kColumnCount = 4;
} // namespace

BOMTableModel::BOMTableModel(QObject* parent) : QAbstractTableModel(parent) {}

BOMTableModel::~BOMTableModel() = default;

int BOMTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    if (parent.isValid())
        return 0;
    return std::max<int>(static_cast<int>(m_bom.getNumItems()), kMinimumRows);
}

int BOMTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant BOMTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section)
    {
    case ItemColumn:
        return tr("ITEM");
    case SkuColumn:
        return tr("SKU");
    case DescriptionColumn:
        return tr("DESCRIPTION");
    case QuantityColumn:
        return tr("QUANTITY");
    default:
        return QVariant();
    }
}

QVariant BOMTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Answered before the row check, so padding rows report an alignment too.
    if (role == Qt::TextAlignmentRole)
    {
        const Qt::Alignment horizontal = index.column() == QuantityColumn ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(static_cast<int>(horizontal | Qt::AlignVCenter));
    }
    // Padding rows end here: with 3 items, row 2 is the last with text and row 3 gives an empty
    // value. The negative test comes first because the cast would turn -1 into a huge index.
    if (role != Qt::DisplayRole || index.row() < 0 || static_cast<unsigned>(index.row()) >= numberOfBomInfoObjects())
        return QVariant();
    try
    {
        const acoustics::BOMInfo& line = getBomInfo(static_cast<unsigned>(index.row()));
        switch (index.column())
        {
        case ItemColumn:
            return QString::fromUtf8(line.getName().c_str());
        case SkuColumn:
            return QString::fromUtf8(line.getSKU().c_str());
        case DescriptionColumn:
            return QString::fromUtf8(line.getDescription().c_str());
        case QuantityColumn:
            return QVariant::fromValue(static_cast<uint>(line.getCount()));
        default:
            return QVariant();
        }
    }
    catch (const std::exception& e)
    {
        DuskwingLogger::instance()->logStdEx(e, __FILE__, "data", __LINE__);
    }
    return QVariant();
}

unsigned BOMTableModel::numberOfBomInfoObjects() const
{
    return m_bom.getNumItems();
}

const acoustics::BOMInfo& BOMTableModel::getBomInfo(unsigned index) const
{
    if (index >= numberOfBomInfoObjects())
    {
        const std::out_of_range error("Invalid index for table model");
        DuskwingLogger::instance()->logStdEx(error, __FILE__, "getBomInfo", __LINE__);
        throw error;
    }
    return m_bom.getItemRef(index);
}

void BOMTableModel::load(const acoustics::BOM& bom)
{
    beginResetModel();
    // Reloading the model's own BOM skips the copy but still resets, so views read everything
    // again.
    if (&bom != &m_bom)
        m_bom = bom;
    endResetModel();
}

} // namespace orvale
