/*
 * Builds and holds one row of an entity list: a name cell and five bound buttons, each wrapped in
 * a container widget. The constructor makes and fills the buttons, applies the lock state and then
 * wraps them. Getters read straight from the buttons and the cell, so the row keeps no second copy
 * of a value that could drift from what is shown. Updates write to the same widgets, while button
 * events leave through the listener given at construction. The table displays the widgets, but the
 * row deletes them.
 */
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"

#include "src/Utility/ApiChecker.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IconRenderer.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"

#include <QHBoxLayout>

namespace orvale {

namespace {

QString fieldName(PropertyFieldId::FieldId field)
{
    return PropertyFieldId::ItemString(field);
}

} // namespace

EntitySelectionData::EntitySelectionData(const unsigned long long& id, const QString& name,
                                         IBindablePropertyEventListener* listener, bool transparent, bool visible,
                                         bool locked, const QColor& color, bool muted)
    : m_id(id)
{
    CheckAlloc(listener);

    m_colorButton.reset(
        BindableProperty::createColorPickerButton(rowPropertyName(id, fieldName(PropertyFieldId::Entity_Color))));
    CheckAlloc(m_colorButton);
    // The object name is the bare field name and is the same in every row; the bound name also
    // carries the id and so tells the rows apart.
    m_colorButton->getWidget()->setObjectName(fieldName(PropertyFieldId::Entity_Color));
    m_colorButton->setPropertyEventListener(listener);
    m_colorButton->getWidget()->setFocusPolicy(Qt::NoFocus);
    m_colorButton->setBoundValue(QVariant(color), false);

    m_nameCell = std::make_unique<EntityNameTableWidgetItem>();
    // Written under the display role, which name() reads; later changes go through updateName and
    // the edit role.
    m_nameCell->setData(Qt::DisplayRole, name);

    m_transparencyButton = makeToggle(PropertyFieldId::Entity_Transparency, IconRenderer::TransparentEntity, listener);
    m_transparencyButton->setBoundValue(QVariant(transparent), false);
    m_muteButton = makeToggle(PropertyFieldId::Entity_Mute, IconRenderer::MuteSpeaker, listener);
    m_muteButton->setBoundValue(QVariant(muted), false);
    m_visibilityButton = makeToggle(PropertyFieldId::Entity_Visibility, IconRenderer::VisibleEntity, listener);
    m_visibilityButton->setBoundValue(QVariant(visible), false);
    m_lockButton = makeToggle(PropertyFieldId::Entity_Lock, IconRenderer::LockEntity, listener);
    m_lockButton->setBoundValue(QVariant(locked), false);

    // Must follow the creation of the name cell and all five buttons, because updateLocked
    // dereferences each of them.
    updateLocked(m_lockButton->boundValue().toBool());

    m_colorContainer = makeContainer(m_colorButton.get(), 15);
    m_transparencyContainer = makeContainer(m_transparencyButton.get(), 0);
    m_visibilityContainer = makeContainer(m_visibilityButton.get(), 0);
    m_lockContainer = makeContainer(m_lockButton.get(), 0);
    m_muteContainer = makeContainer(m_muteButton.get(), 0);
}

EntitySelectionData::~EntitySelectionData()
{
    // The containers take the button widgets with them (the handles then find their
    // widgets gone); deleting a cell or a container also takes it out of its table.
    for (QWidget* container : containers())
        delete container;
    // Table items are not QObjects, so these raw pointers do not turn null as the container
    // pointers do. Nothing else may delete a padding cell while the row lives.
    for (QTableWidgetItem* cell : m_paddingCells)
        delete cell;
    m_nameCell.reset();
}

QString EntitySelectionData::rowPropertyName(unsigned long long id, const QString& field)
{
    return QString::number(id) + QLatin1Char(';') + field;
}

// Uses m_id for the bound name, so the id must be set before the first call. The two enum values
// travel as plain int and are cast back here.
std::unique_ptr<BindableProperty> EntitySelectionData::makeToggle(int field, int iconType,
                                                                  IBindablePropertyEventListener* listener)
{
    const auto type = static_cast<IconRenderer::IconType>(iconType);
    IconRenderer renderer;
    // Registers 2 themes x 2 states x 4 modes = 16 icon variants, so that a change of theme, check
    // state or enabled state finds its picture.
    for (UiTypes::UiTheme theme : {UiTypes::Day, UiTypes::Night})
        for (QIcon::State state : {QIcon::On, QIcon::Off})
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled})
                renderer.addFile(type, theme, mode, state);
    const QString name = fieldName(static_cast<PropertyFieldId::FieldId>(field));
    std::unique_ptr<BindableProperty> button(
        BindableProperty::createIconButton(rowPropertyName(m_id, name), renderer, true, QKeySequence()));
    CheckAlloc(button);
    button->getWidget()->setObjectName(name);
    button->getWidget()->setFocusPolicy(Qt::NoFocus);
    button->setPropertyEventListener(listener);
    return button;
}

QWidget* EntitySelectionData::makeContainer(BindableProperty* button, int left)
{
    // Made without a parent: it belongs to the row until the list places it in a cell, and the
    // row's guarded pointer notices if the table deletes it first.
    auto* container = new QWidget(nullptr);
    auto* layout = new QHBoxLayout(container);
    layout->setAlignment(Qt::AlignHCenter);
    layout->setContentsMargins(left, 0, 0, 0);
    // Adding the widget to the layout makes the container its parent, so deleting the container
    // deletes the button's widget but not its handle.
    layout->addWidget(button->getWidget());
    container->setFocusPolicy(Qt::NoFocus);
    button->getWidget()->setFocusPolicy(Qt::NoFocus);
    // For entity 42 the lock's container is named "42;Entity_LockContainerWidget".
    container->setObjectName(button->boundName() + QStringLiteral("ContainerWidget"));
    return container;
}

std::array<BindableProperty*, 5> EntitySelectionData::buttons() const
{
    return {m_colorButton.get(), m_transparencyButton.get(), m_visibilityButton.get(), m_lockButton.get(),
            m_muteButton.get()};
}

std::array<QWidget*, 5> EntitySelectionData::containers() const
{
    return {m_colorContainer, m_transparencyContainer, m_visibilityContainer, m_lockContainer, m_muteContainer};
}

QString EntitySelectionData::name() const
{
    return m_nameCell->data(Qt::DisplayRole).toString();
}

void EntitySelectionData::updateName(const QString& name)
{
    m_nameCell->setData(Qt::EditRole, name);
}

bool EntitySelectionData::transparency() const
{
    return m_transparencyButton->boundValue().toBool();
}

bool EntitySelectionData::visibility() const
{
    return m_visibilityButton->boundValue().toBool();
}

bool EntitySelectionData::locked() const
{
    return m_lockButton->boundValue().toBool();
}

bool EntitySelectionData::muted() const
{
    return m_muteButton->boundValue().toBool();
}

void EntitySelectionData::updateTransparency(bool transparent)
{
    // The false argument, as in the other updates here, sets the value without reporting it as an
    // edit.
    m_transparencyButton->setBoundValue(QVariant(transparent), false);
}

void EntitySelectionData::updateVisibility(bool visible)
{
    m_visibilityButton->setBoundValue(QVariant(visible), false);
}

void EntitySelectionData::updateMuted(bool muted)
{
    m_muteButton->setBoundValue(QVariant(muted), false);
}

// Also run by the constructor, so a new row and a later lock change follow the same path. The lock
// button itself stays enabled, otherwise the row could not be unlocked from the list.
void EntitySelectionData::updateLocked(bool locked)
{
    m_lockButton->setBoundValue(QVariant(locked), false);
    for (BindableProperty* button :
         {m_transparencyButton.get(), m_colorButton.get(), m_visibilityButton.get(), m_muteButton.get()})
        button->setBoundPropertyEnabled(!locked, false);
    // The colour button gets the remembered theme again after its enabled state has changed.
    m_colorButton->onAppThemeChanged(m_theme);
    const Qt::ItemFlags flags = m_nameCell->flags();
    // Changes the editable bit alone and keeps the cell's other flags. Once the cell is in a
    // table, setFlags makes the table emit itemChanged, although the name is the same.
    m_nameCell->setFlags(locked ? flags & ~Qt::ItemIsEditable : flags | Qt::ItemIsEditable);
}

QColor EntitySelectionData::color() const
{
    // A stored QColor is returned as it is. Another convertible value, such as the string
    // "#ff0000", becomes red (255, 0, 0), and one that cannot be converted gives an invalid
    // colour.
    const QVariant value = m_colorButton->boundValue();
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    return value.canConvert<QColor>() ? value.value<QColor>() : QColor();
}

void EntitySelectionData::updateColor(const QColor& color)
{
    m_colorButton->setBoundValue(QVariant(color), false);
}

QTableWidgetItem* EntitySelectionData::getNameWidget() const
{
    return m_nameCell.get();
}

QTableWidgetItem* EntitySelectionData::generatePadding()
{
    auto* cell = new QTableWidgetItem();
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    m_paddingCells.push_back(cell);
    return cell;
}

void EntitySelectionData::setSelectionColor(const QString& color, bool selected)
{
    for (QWidget* container : containers()) {
        // A container can be gone before the row is, for example when the table deleted its cell
        // widget.
        if (container == nullptr)
            continue;
        container->setStyleSheet(color);
        container->setFocusPolicy(Qt::NoFocus);
    }
    for (BindableProperty* button : buttons())
        BindableProperty::setSelected(button, selected);
}

void EntitySelectionData::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    // Kept for updateLocked, which passes it to the colour button again.
    m_theme = theme;
    for (BindableProperty* button : buttons())
        button->onAppThemeChanged(theme);
}

} // namespace orvale
