/*
 * Shows entities as table rows and keeps the rows, the property panel and two listeners in step.
 * Row i of the table belongs to m_rows[i], so both must grow and shrink together. A user's
 * selection runs through handleItemSelectionChanged() to setSelectedEntity() and on to the
 * selection listener, while setSelectedEntities() takes the same inner step with
 * m_suppressSelection set, so its caller gets no echo. Edits from the panel and the name cells
 * meet in onBoundPropertyChanged() and go to the change listener; updatePropertyValue() carries
 * values the other way. Panel and listeners are not owned.
 */
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
#include "src/views/Tabs/BaseComponents/IEntityChangeListener.h"
#include "src/views/Tabs/BaseComponents/IEntitySelectionListener.h"

#include <QHeaderView>
#include <QTimer>

#include <algorithm>

#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/Tabs/BaseComponents/EntitySelectionControl";

const QStringList kVenueHeaders = {QStringLiteral("Color"),      QStringLiteral("Name"), QStringLiteral("Transparency"),
                                   QStringLiteral("Visibility"), QStringLiteral("Lock"), QStringLiteral("F")};
const QStringList kSpeakerHeaders = {QStringLiteral("F1"),         QStringLiteral("Name"), QStringLiteral("Mute"),
                                     QStringLiteral("Visibility"), QStringLiteral("Lock"), QStringLiteral("F")};
const int kNameColumn = 1;
// Both sets give the name column, number 1 in either layout, the most room: 295 of 505 pixels for
// venues and 330 of 503 for speakers.
const int kVenueWidths[] = {50, 295, 50, 50, 50, 10};
const int kSpeakerWidths[] = {13, 330, 50, 50, 50, 10};

// The logger takes an exception, so the text is wrapped in one; nothing is thrown and the caller
// goes on.
void logError(const std::string& text, const char* function, int line)
{
    DuskwingLogger::instance()->logStdEx(std::logic_error(text), SourceFile, function, line);
}

} // namespace

EntitySelectionControl::EntitySelectionControl(TabUtil::TabId tab, const QString& name, QWidget* parent)
    : QTableWidget(parent)
    , m_tab(tab)
{
    CheckTextEmpty(name);
    setObjectName(name + QStringLiteral("EntitySelectionControl"));
    const bool known = tab == TabUtil::VenueTab || tab == TabUtil::SpeakerTab;
    setColumnCount(6);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(35);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setShowGrid(false);
    setFocusPolicy(Qt::NoFocus);
    if (known) {
        const bool venue = tab == TabUtil::VenueTab;
        setHorizontalHeaderLabels(venue ? kVenueHeaders : kSpeakerHeaders);
        for (int column = 0; column < 6; ++column)
            setColumnWidth(column, venue ? kVenueWidths[column] : kSpeakerWidths[column]);
    }
    connect(this, &QTableWidget::itemSelectionChanged, this, &EntitySelectionControl::handleItemSelectionChanged);
    connect(this, &QTableWidget::itemChanged, this, &EntitySelectionControl::handleEntityNameChanged);
}

EntitySelectionControl::~EntitySelectionControl()
{
    // The rows delete their cells and containers while the table still exists.
    m_suppressSelection = true;
    m_rows.clear();
}

void EntitySelectionControl::setEntityChangeListener(IEntityChangeListener* listener)
{
    m_changeListener = listener;
}

void EntitySelectionControl::setEntitySelectionListener(IEntitySelectionListener* listener)
{
    m_selectionListener = listener;
}

// Makes this list the receiver of the panel's events, which arrive in onBoundPropertyChanged(). A
// null panel is allowed and turns the panel steps elsewhere into no-ops.
void EntitySelectionControl::setBoundProperties(BoundPropertiesGrid* panel)
{
    m_panel = panel;
    if (m_panel != nullptr)
        m_panel->setPropertyEventListener(this);
}

// Appends one row. A failure is logged and not passed on, so the caller cannot tell from the call
// whether the row was added.
void EntitySelectionControl::addEntity(const Id& id, const QString& name, bool transparent, bool visible, bool locked,
                                       const QColor& color, bool muted)
{
    try {
        auto row = std::make_shared<EntitySelectionData>(id, name, this, transparent, visible, locked, color, muted);
        // Taken before insertRow(), the old row count is the index of the new last row and also
        // equals m_rows.size(): with three rows the new index is 3.
        const int index = QTableWidget::rowCount();
        insertRow(index);
        const bool venue = m_tab == TabUtil::VenueTab;
        if (venue) {
            row->getColorPickerWidget()->setParent(this);
            row->getTransparencyWidget()->setParent(this);
        } else {
            row->getMuteWidget()->setParent(this);
        }
        row->getVisibilityWidget()->setParent(this);
        row->getLockedWidget()->setParent(this);
        if (venue) {
            row->getTransparencyWidget()->setToolTip(tr("Toggle surface transparency"));
            row->getVisibilityWidget()->setToolTip(tr("Show/hide surface"));
            row->getLockedWidget()->setToolTip(tr("Lock/unlock surface"));
            row->getColorPickerWidget()->setToolTip(tr("Set surface color"));
        } else {
            row->getTransparencyWidget()->setToolTip(tr("Toggle loudspeaker transparency"));
            row->getVisibilityWidget()->setToolTip(tr("Show/hide loudspeaker"));
            row->getLockedWidget()->setToolTip(tr("Lock/unlock loudspeaker"));
            row->getMuteWidget()->setToolTip(tr("Mute/unmute loudspeaker"));
        }
        if (venue) {
            setCellWidget(index, 0, row->getColorPickerWidget());
            setItem(index, kNameColumn, row->getNameWidget());
            setCellWidget(index, 2, row->getTransparencyWidget());
        } else if (m_tab == TabUtil::SpeakerTab) {
            setItem(index, 0, row->generatePadding());
            setItem(index, kNameColumn, row->getNameWidget());
            setCellWidget(index, 2, row->getMuteWidget());
        }
        if (venue || m_tab == TabUtil::SpeakerTab) {
            setCellWidget(index, 3, row->getVisibilityWidget());
            setCellWidget(index, 4, row->getLockedWidget());
            setItem(index, 5, row->generatePadding());
        }
        // The row joins m_rows only after its cells are filled: an itemChanged signal raised by
        // setItem() then finds a row index equal to m_rows.size(), and handleEntityNameChanged()
        // drops it instead of reporting a rename.
        m_rows.push_back(row);
        emit entitiesSelected(selectedCount());
        // A new row has missed earlier theme changes, so it gets the theme remembered in m_light.
        row->onAppThemeChanged(m_light ? UiTypes::Day : UiTypes::Night);
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, SourceFile, "addEntity", __LINE__);
    } catch (...) {
        DuskwingLogger::instance()->logUnkEx(SourceFile, "addEntity", __LINE__);
    }
    executeUglyPatch();
}

void EntitySelectionControl::removeEntity(const Id& id)
{
    // The old flag is put back afterwards, because this call may fall into the time in which
    // setSelectedEntities() still holds selection signals back.
    const bool suppressed = m_suppressSelection;
    m_suppressSelection = true;
    const int index = findRowIndex(id);
    if (index >= 0) {
        // The row deletes its cells and containers before the table row goes, so the
        // table never deletes them a second time.
        m_rows.erase(m_rows.begin() + index);
        removeRow(index);
        executeUglyPatch();
    }
    m_suppressSelection = suppressed;
    // Runs even when no row was found, so an id without a row leaves the selection as well. With 4
    // and 7 selected, removing 7 leaves 4. The selection listener is not called here; the signal
    // alone tells of the new count.
    const auto selected = std::find(m_selectedIds.begin(), m_selectedIds.end(), id);
    if (selected != m_selectedIds.end()) {
        m_selectedIds.erase(selected);
        emit entitiesSelected(selectedCount());
    }
}

// Searches from the top and returns the first match, or -1, which findRowData(int) turns into
// null.
int EntitySelectionControl::findRowIndex(const unsigned long long& id) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->id() == id)
            return static_cast<int>(i);
    return -1;
}

// Mind the argument type: an int is a row index here, while the overload below takes an unsigned
// long long as an entity id.
EntitySelectionData* EntitySelectionControl::findRowData(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return nullptr;
    return m_rows[static_cast<std::size_t>(row)].get();
}

EntitySelectionData* EntitySelectionControl::findRowData(const unsigned long long& id) const
{
    return findRowData(findRowIndex(id));
}

void EntitySelectionControl::setSelectedEntities(const std::list<Id>& ids)
{
    // A pending panel edit must end while m_activeId still names the entity it was made for;
    // clearRowSelection() resets that id.
    commitPanelEdit();
    m_suppressSelection = true;
    clearRowSelection();
    const QAbstractItemView::SelectionMode mode = selectionMode();
    // In this mode each selectRow() adds to the selection; in others it could replace the row
    // selected before, leaving only the last one selected. The old mode is restored below.
    setSelectionMode(QAbstractItemView::MultiSelection);
    for (const Id id : ids) {
        const int index = findRowIndex(id);
        if (index < 0) {
            logError("Index not found in entity model", "setSelectedEntities", __LINE__);
            continue;
        }
        selectRow(index);
        m_rows[static_cast<std::size_t>(index)]->setSelectionColor(formatSelectionColor(m_selectionColor), true);
    }
    setSelectedEntity(ids);
    setSelectionMode(mode);
    // Selection signals still queued from this change are ignored as well.
    QTimer::singleShot(0, this, [this] { m_suppressSelection = false; });
}

void EntitySelectionControl::clearSelected()
{
    // The rows' selection cleared is a change of the list's own, not an echo of one the
    // listener made: the listener hears of it also while such echoes are held back, so
    // that it never keeps selected what the list no longer shows.
    const bool suppressed = m_suppressSelection;
    m_suppressSelection = false;
    clearRowSelection();
    m_suppressSelection = suppressed;
    // Needed when the handler did not already empty the ids, for instance because no selection
    // listener is set or no table row was selected. Otherwise the list is empty by now and the
    // signal is not sent twice.
    if (!m_selectedIds.empty()) {
        m_selectedIds.clear();
        emit entitiesSelected(0);
    }
}

void EntitySelectionControl::clearRowSelection()
{
    commitPanelEdit();
    clearSelection();
    for (const auto& row : m_rows)
        row->setSelectionColor(formatSelectionColor(m_rowColor), false);
    clearFocus();
    m_activeId = kNoId;
}

// Writes a value from the program into the entity's row, or into the panel for fields without a
// case below. False means an unknown id or a panel without that property; with no panel set it
// returns true and changes nothing.
bool EntitySelectionControl::updatePropertyValue(const Id& id, const QString& name, const QVariant& value)
{
    if (m_panel == nullptr)
        return true;
    const PropertyFieldId::FieldId field = PropertyFieldId::ItemId(name);
    EntitySelectionData* row = findRowData(id);
    if (row == nullptr) {
        logError("Entity not found for update", "updatePropertyValue", __LINE__);
        return false;
    }
    switch (field) {
    case PropertyFieldId::Entity_Name:
        row->updateName(value.toString());
        break;
    case PropertyFieldId::Entity_Color:
        row->updateColor(value.userType() == QMetaType::QColor ? value.value<QColor>() : QColor(value.toString()));
        break;
    case PropertyFieldId::Entity_Transparency:
        row->updateTransparency(value.toBool());
        break;
    case PropertyFieldId::Entity_Visibility:
        row->updateVisibility(value.toBool());
        break;
    case PropertyFieldId::Entity_Mute:
        row->updateMuted(value.toBool());
        break;
    case PropertyFieldId::Entity_Lock:
        if (value.toBool() != row->locked()) {
            row->updateLocked(value.toBool());
            if (id == m_activeId)
                m_panel->setPropertiesEnabled(!value.toBool(), false);
        }
        break;
    default:
        // If 7 is active, such a field of 7 goes to the panel, while one of 4 is ignored and still
        // counts as done.
        if (id == m_activeId)
            return updatePropertyValue(name, value);
        break;
    }
    return true;
}

bool EntitySelectionControl::updatePropertyValue(const QString& name, const QVariant& value)
{
    if (m_panel == nullptr)
        return true;
    if (m_panel->findProperty(name) == nullptr) {
        logError(QStringLiteral("Adapter requesting an update to a property (%1) that does not exist")
                     .arg(name)
                     .toStdString(),
                 "updatePropertyValue", __LINE__);
        return false;
    }
    m_panel->updateBoundPropertyValue(name, value);
    return true;
}

BindableProperty* EntitySelectionControl::findProperty(const QString& name) const
{
    return m_panel == nullptr ? nullptr : m_panel->findProperty(name);
}

void EntitySelectionControl::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name,
                                                    const QVariant& value)
{
    switch (event) {
    case BoundPropertyEvent::ValueChanged: {
        // String is the fallback tag: an int keeps its value in the QVariant but is announced as
        // String.
        PropertyValueType type = PropertyValueType::String;
        if (value.userType() == QMetaType::Double)
            type = PropertyValueType::Double;
        else if (value.userType() == QMetaType::QColor)
            type = PropertyValueType::Color;
        else if (value.userType() == QMetaType::Bool)
            type = PropertyValueType::Bool;
        onPropertyChanged(name, type, value);
        break;
    }
    case BoundPropertyEvent::FocusGained:
        onFocusChanged(name, true);
        break;
    case BoundPropertyEvent::FocusLost:
        onFocusChanged(name, false);
        break;
    default:
        break;
    }
}

void EntitySelectionControl::onPropertyChanged(const QString& name, const PropertyValueType& type,
                                               const QVariant& value)
{
    if (m_changeListener == nullptr)
        return;
    // Two kinds of name arrive. A row's name has the form "id;field", so "12;" plus a field means
    // entity 12; a name that does not split into exactly two parts is a panel property and applies
    // to targetId().
    const QStringList parts = name.split(QLatin1Char(';'));
    if (parts.size() == 2) {
        bool parsed = false;
        const Id id = parts[0].toULongLong(&parsed, 10);
        EntitySelectionData* row = parsed ? findRowData(id) : nullptr;
        if (row == nullptr) {
            logError("Row property names no row of this list", "onPropertyChanged", __LINE__);
            return;
        }
        const QString& field = parts[1];
        // A lock set in the row also disables the panel if this entity is the active one; both are
        // done before the listener is told.
        if (field == PropertyFieldId::ItemString(PropertyFieldId::Entity_Lock)) {
            const bool locked = value.toBool();
            row->updateLocked(locked);
            if (m_panel != nullptr && id == m_activeId)
                m_panel->setPropertiesEnabled(!locked, false);
        }
        m_changeListener->onSelectedPropertyChanged(id, field, type, value);
        return;
    }
    const Id target = targetId();
    if (target == kNoId)
        return;
    m_changeListener->onSelectedPropertyChanged(target, name, type, value);
    if (name == PropertyFieldId::ItemString(PropertyFieldId::Entity_Name)) {
        if (EntitySelectionData* row = findRowData(target))
            row->updateName(value.toString());
        else
            logError("Unable to find id for name change", "onPropertyChanged", __LINE__);
    }
}

void EntitySelectionControl::onFocusChanged(const QString& name, bool focus)
{
    if (m_changeListener == nullptr)
        return;
    const Id target = targetId();
    if (target == kNoId)
        return;
    m_changeListener->onSelectedPropertyFocusChanged(target, name, focus);
}

void EntitySelectionControl::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    // The colours must be stored before clearSelected(), which paints the rows with m_rowColor. A
    // theme change therefore drops the selection.
    m_light = theme == UiTypes::Day;
    m_rowColor = m_light ? QStringLiteral("#F8F8F8") : QStringLiteral("#141414");
    m_selectionColor = m_light ? QStringLiteral("#575757") : QStringLiteral("#cccccc");
    for (const auto& row : m_rows)
        row->onAppThemeChanged(theme);
    clearSelected();
}

void EntitySelectionControl::executeUglyPatch()
{
    // Setting a different geometry and back makes Qt lay out the cell widgets anew.
    const QRect remembered = geometry();
    // The width has to differ for a moment, as Qt ignores a geometry equal to the current one.
    setGeometry(remembered.x(), remembered.y(), remembered.width() - 1, remembered.height());
    setGeometry(remembered);
}

void EntitySelectionControl::handleItemSelectionChanged()
{
    if (m_selectionListener == nullptr || m_suppressSelection)
        return;
    commitPanelEdit();
    for (const auto& row : m_rows)
        row->setSelectionColor(formatSelectionColor(m_rowColor), false);
    // selectedIndexes() lists cells, up to six for each selected row, so looking at one column
    // yields a row once: two rows give two ids, not twelve.
    const int column = m_tab == TabUtil::VenueTab ? 1 : 0;
    std::list<Id> ids;
    for (const QModelIndex& index : selectedIndexes()) {
        if (index.column() != column)
            continue;
        EntitySelectionData* row = findRowData(index.row());
        if (row == nullptr)
            continue;
        row->setSelectionColor(formatSelectionColor(m_selectionColor), true);
        ids.push_back(row->id());
    }
    // The list's own state is updated first, so a listener that calls back sees the new selection.
    setSelectedEntity(ids);
    m_selectionListener->onItemsSelected(ids);
}

void EntitySelectionControl::handleEntityNameChanged(QTableWidgetItem* item)
{
    if (item == nullptr || item->row() < 0 || item->row() >= static_cast<int>(m_rows.size()))
        return;
    const EntitySelectionData* row = m_rows[static_cast<std::size_t>(item->row())].get();
    // Builds an "id;field" name, which sends the change down the row branch of onPropertyChanged()
    // and so names the entity even if it is not selected.
    onBoundPropertyChanged(BoundPropertyEvent::ValueChanged,
                           EntitySelectionData::rowPropertyName(
                               row->id(), PropertyFieldId::ItemString(PropertyFieldId::Entity_Name)),
                           QVariant(item->data(Qt::DisplayRole).toString()));
}

void EntitySelectionControl::setSelectedEntity(std::list<Id> idList)
{
    commitPanelEdit();
    // The panel edits one entity at a time, so several ids, like none, leave no active one and
    // disable it. m_previousId keeps the last: if 7 was active and the user selects 4 and 9, an
    // edit that arrives late still goes to 7.
    m_previousId = m_activeId;
    if (idList.size() == 1) {
        m_activeId = idList.front();
        if (m_panel != nullptr) {
            if (const EntitySelectionData* row = findRowData(m_activeId))
                m_panel->setPropertiesEnabled(!row->locked(), false);
            else
                logError("Active index not found in model", "setSelectedEntity", __LINE__);
        }
    } else {
        m_activeId = kNoId;
        if (m_panel != nullptr)
            m_panel->setPropertiesEnabled(false, true);
    }
    m_selectedIds = idList;
    emit entitiesSelected(selectedCount());
}

QString EntitySelectionControl::formatSelectionColor(QString color)
{
    return QStringLiteral("QWidget{ background-color: %1; }").arg(color);
}

void EntitySelectionControl::commitNameEdit()
{
    // Only the name cells are edited in place; the other cells hold the row's buttons.
    if (state() != QAbstractItemView::EditingState || currentIndex().column() != kNameColumn)
        return;
    QWidget* editor = indexWidget(currentIndex());
    if (editor == nullptr)
        return;
    // Order matters: commitData() writes the typed text to the cell, and closeEditor() then takes
    // the editor away.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
}

// Falls back to the entity active before, and gives kNoId when there was none; callers then drop
// the event.
EntitySelectionControl::Id EntitySelectionControl::targetId() const
{
    return m_activeId != kNoId ? m_activeId : m_previousId;
}

void EntitySelectionControl::commitPanelEdit()
{
    // Events raised by the loss of focus come back through onBoundPropertyChanged(), so callers do
    // this before they change m_activeId.
    if (m_panel != nullptr)
        m_panel->clearFocus();
}

} // namespace orvale
