#pragma once

#include "src/views/Adapters/IAppThemeListener.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QTableWidgetItem;

namespace orvale {

class BindableProperty;
class EntityNameTableWidgetItem;
class IBindablePropertyEventListener;

// One row of an entity list: the name cell and five bound buttons (colour,
// transparency, visibility, lock, mute), each in a container widget that the list
// places in a cell. The buttons are bound under "<id>;<field>" ("42;Entity_Lock") and
// report to the given listener. A locked row disables every button but the lock and
// makes the name read-only. Owned by the list (shared pointer); owns its containers (and
// so the buttons), its name cell and the padding cells it made: destroying the row takes
// all of them out of the table. UI thread only.
class EntitySelectionData : public IAppThemeListener
{
public:
    // A null listener, or a button that cannot be made, is logged and thrown (logic error).
    EntitySelectionData(const unsigned long long& id, const QString& name, IBindablePropertyEventListener* listener,
                        bool transparent, bool visible, bool locked, const QColor& color, bool muted);
    ~EntitySelectionData() override;
    EntitySelectionData(const EntitySelectionData&) = delete;
    EntitySelectionData& operator=(const EntitySelectionData&) = delete;

    // "<id>;<field name>", the bound name of a row button.
    static QString rowPropertyName(unsigned long long id, const QString& field);

    unsigned long long id() const { return m_id; }
    QString name() const;
    // Through the cell's edit rules: an empty or all-space name is refused.
    void updateName(const QString& name);
    bool transparency() const;
    bool visibility() const;
    bool locked() const;
    bool muted() const;
    void updateTransparency(bool transparent);
    void updateVisibility(bool visible);
    void updateMuted(bool muted);
    void updateLocked(bool locked);
    QColor color() const;
    void updateColor(const QColor& color);

    QTableWidgetItem* getNameWidget() const;
    QWidget* getColorPickerWidget() const { return m_colorContainer; }
    QWidget* getTransparencyWidget() const { return m_transparencyContainer; }
    QWidget* getVisibilityWidget() const { return m_visibilityContainer; }
    QWidget* getLockedWidget() const { return m_lockContainer; }
    QWidget* getMuteWidget() const { return m_muteContainer; }
    // A new, non-editable empty cell that the row deletes with itself.
    QTableWidgetItem* generatePadding();

    // Style-sheet text for every container; the selected look for every button.
    void setSelectionColor(const QString& color, bool selected);
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;

    BindableProperty* colorButton() const { return m_colorButton.get(); }
    BindableProperty* transparencyButton() const { return m_transparencyButton.get(); }
    BindableProperty* visibilityButton() const { return m_visibilityButton.get(); }
    BindableProperty* lockButton() const { return m_lockButton.get(); }
    BindableProperty* muteButton() const { return m_muteButton.get(); }

private:
    std::unique_ptr<BindableProperty> makeToggle(int field, int iconType, IBindablePropertyEventListener* listener);
    QWidget* makeContainer(BindableProperty* button, int left);
    // The five buttons, and their containers in the same order.
    std::array<BindableProperty*, 5> buttons() const;
    std::array<QWidget*, 5> containers() const;

    unsigned long long m_id;
    std::unique_ptr<EntityNameTableWidgetItem> m_nameCell;
    std::unique_ptr<BindableProperty> m_colorButton;
    std::unique_ptr<BindableProperty> m_transparencyButton;
    std::unique_ptr<BindableProperty> m_visibilityButton;
    std::unique_ptr<BindableProperty> m_lockButton;
    std::unique_ptr<BindableProperty> m_muteButton;
    QPointer<QWidget> m_colorContainer;
    QPointer<QWidget> m_transparencyContainer;
    QPointer<QWidget> m_visibilityContainer;
    QPointer<QWidget> m_lockContainer;
    QPointer<QWidget> m_muteContainer;
    UiTypes::UiTheme m_theme = UiTypes::Night;
    std::vector<QTableWidgetItem*> m_paddingCells;
};

} // namespace orvale
