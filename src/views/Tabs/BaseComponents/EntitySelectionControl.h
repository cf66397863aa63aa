#pragma once

#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/Tabs/BaseComponents/IPropertyChangeListener.h"
#include "src/views/Tabs/TabUtil.h"

#include <QTableWidget>

#include <list>
#include <memory>
#include <vector>

namespace orvale {

class BindableProperty;
class BoundPropertiesGrid;
class EntitySelectionData;
class IEntityChangeListener;
class IEntitySelectionListener;

// The list of an editing tab's items (surfaces or loudspeaker arrays): one row per entity
// with a name cell and bound buttons. Reports the rows the user selects to the selection
// listener and every edit, of a row button, a name cell or the attached property panel,
// to the change listener with the entity id; model values come back through
// updatePropertyValue. Panel values go to the active entity (the one selected row), or,
// with none, to the one active before. Any open panel edit is committed to the entity
// that was active before the selection changes, on every path. The listeners and the
// panel are not owned; the rows are. UI thread only.
class EntitySelectionControl : public QTableWidget,
                               public IPropertyChangeListener,
                               public IAppThemeListener,
                               public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    using Id = unsigned long long;
    static constexpr Id kNoId = static_cast<Id>(-1);

    // An empty name is logged and thrown (logic error).
    EntitySelectionControl(TabUtil::TabId tab, const QString& name, QWidget* parent);
    ~EntitySelectionControl() override;

    void setEntityChangeListener(IEntityChangeListener* listener);
    void setEntitySelectionListener(IEntitySelectionListener* listener);
    void setBoundProperties(BoundPropertiesGrid* panel);

    void addEntity(const Id& id, const QString& name, bool transparent, bool visible, bool locked, const QColor& color,
                   bool muted);
    void removeEntity(const Id& id);
    int findRowIndex(const unsigned long long& id) const;
    EntitySelectionData* findRowData(int row) const;
    EntitySelectionData* findRowData(const unsigned long long& id) const;

    void setSelectedEntities(const std::list<Id>& ids);
    // Clears the rows' selection; entitiesSelected(0) follows when something was selected,
    // and the selection listener is told of the empty selection as of a user's change.
    void clearSelected();
    // How many entities the last selection named, less those removed since.
    int selectedCount() const { return static_cast<int>(m_selectedIds.size()); }
    bool updatePropertyValue(const Id& id, const QString& name, const QVariant& value);
    bool updatePropertyValue(const QString& name, const QVariant& value);
    BindableProperty* findProperty(const QString& name) const;

    // Lets the panel drop its focus, so that an open edit is committed to the entity
    // active until now. Also called by the editing adapters before they change the
    // selection from a view.
    void commitPanelEdit();

    // A name being typed in a row, not yet committed, is committed as Return commits
    // it: the row and the change listener receive it, and the cell's editor closes.
    // Nothing happens while no name is being edited.
    void commitNameEdit();

    Id activeId() const { return m_activeId; }
    Id previousId() const { return m_previousId; }

    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;
    void onPropertyChanged(const QString& name, const PropertyValueType& type, const QVariant& value) override;
    void onFocusChanged(const QString& name, bool focus) override;
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;

signals:
    // The number of selected entities, after every selection change and every row
    // added or removed, so that whoever follows it never sees a stale count.
    void entitiesSelected(int numSelected);

private slots:
    void executeUglyPatch();
    void handleItemSelectionChanged();
    void handleEntityNameChanged(QTableWidgetItem* item);
    void setSelectedEntity(std::list<Id> idList);
    QString formatSelectionColor(QString color);

private:
    // The entity panel values go to: the active id, else the previous one (kNoId: none).
    Id targetId() const;
    // Clears the rows' selection and the active id, without a report.
    void clearRowSelection();
    std::vector<std::shared_ptr<EntitySelectionData>> m_rows;
    TabUtil::TabId m_tab;
    Id m_activeId = kNoId;
    Id m_previousId = kNoId;
    std::list<Id> m_selectedIds;
    BoundPropertiesGrid* m_panel = nullptr;
    IEntityChangeListener* m_changeListener = nullptr;
    IEntitySelectionListener* m_selectionListener = nullptr;
    QString m_rowColor = QStringLiteral("#242424");
    QString m_selectionColor = QStringLiteral("#b5b5b5");
    bool m_suppressSelection = false;
    bool m_light = false;
};

} // namespace orvale
