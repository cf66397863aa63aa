/*
 * Builds one toolbar of an editing tab and keeps its buttons in step with the zoom link and the
 * toolbar position. The constructor binds the properties first and then lays out the subset its
 * location needs, because the layout looks up each editor by its property name. Afterwards,
 * changes made in the toolbar enter through onBoundPropertyChanged and values from outside through
 * updateBoundPropertyValue; both apply the same link rule before handing over to the base grid.
 * onToolbarPositionChanged moves the edit buttons and their shortcuts between the plan and right
 * toolbars.
 */
#include "src/views/Tabs/ToolBarControl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IconRenderer.h"
#include "src/views/GridControl/PropertyFieldId.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QSpacerItem>
#include <QWidget>

#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "src/views/Tabs/ToolBarControl";

// Binding and lookup both go through this function, so a property is found under exactly the name
// it was bound with.
QString Name(PropertyFieldId::FieldId id)
{
    return PropertyFieldId::ItemString(id);
}

// The context is spelled out and has to match the one in the translation files; Qt returns the
// English text when it finds no translation.
QString Tr(const char* text)
{
    return QCoreApplication::translate("orvale::ToolBarControl", text);
}

// Gathers the image files of one icon for two themes and three modes. That makes 6 files for an
// ordinary icon and 12 for LinkViews, the one type that also has images for the On state.
IconRenderer Renderer(IconRenderer::IconType type)
{
    IconRenderer renderer;
    const bool withOn = type == IconRenderer::LinkViews;
    for (QIcon::State state : {QIcon::Off, QIcon::On})
    {
        if (state == QIcon::On && !withOn)
            break;
        for (UiTypes::UiTheme theme : {UiTypes::Day, UiTypes::Night})
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled})
                renderer.addFile(type, theme, mode, state);
    }
    return renderer;
}

const Qt::Alignment Centre = Qt::AlignCenter;

} // namespace

// The virtual calls made here run this class's own versions, since a constructor does not reach
// overrides of a further derived class. The exception passed on carries no details; they are in
// the log entry.
ToolBarControl::ToolBarControl(TabUtil::TabId tab, const Location& location)
    : BoundPropertiesGrid(QStringLiteral("ToolBar")), m_tab(tab), m_location(location)
{
    try
    {
        bindProperties();
        setupUi();
    }
    catch (const std::exception& e)
    {
        DuskwingLogger::instance()->logStdEx(e, SourceFile, "ToolBarControl", __LINE__);
        throw std::exception();
    }
}

ToolBarControl::~ToolBarControl() = default;

void ToolBarControl::bindProperties()
{
    const bool venue = m_tab == TabUtil::VenueTab;
    static const char* const LocationWords[] = {"PlanView", "SideView", "Right"};
    // A location outside the enum is named like Right, which keeps the array index in range and
    // agrees with the default branch of setupUi.
    const int locationIndex = (m_location >= PlanView && m_location <= Right) ? m_location : Right;
    // The tab and location words go in front of the widget's existing object name, so a venue
    // tab's plan toolbar starts with "VenuePlanView" and toolbars can be told apart by name.
    getWidget()->setObjectName(QString::fromLatin1(venue ? "Venue" : "Speaker") +
                               QString::fromLatin1(LocationWords[locationIndex]) + getWidget()->objectName());

    // All nine properties are bound at each location, even those it does not lay out, because the
    // tool tips below and setEditShortcuts look them up without asking for the location. The key
    // sequences are left empty here; setEditShortcuts hands out those for undo, redo and delete
    // later.
    bindProperty(BindableProperty::createIconButton(
        Name(PropertyFieldId::Toolbar_AddEntity),
        Renderer(venue ? IconRenderer::AddSurface : IconRenderer::AddSpeaker), false, QKeySequence()));
    bindProperty(BindableProperty::createIconButton(Name(PropertyFieldId::Toolbar_Undo), Renderer(IconRenderer::Undo),
                                                    false, QKeySequence()));
    bindProperty(BindableProperty::createIconButton(Name(PropertyFieldId::Toolbar_Redo), Renderer(IconRenderer::Redo),
                                                    false, QKeySequence()));
    bindProperty(BindableProperty::createIconButton(Name(PropertyFieldId::Toolbar_DeleteEntity),
                                                    Renderer(IconRenderer::RemoveEntity), false, QKeySequence()));
    bindProperty(BindableProperty::createToggleSwitch(Name(PropertyFieldId::Toolbar_ThrowLines), "OFF", "ON"));
    bindProperty(BindableProperty::createSlider(Name(PropertyFieldId::Toolbar_SliderPlan), 1, 100));
    bindProperty(BindableProperty::createSlider(Name(PropertyFieldId::Toolbar_SliderSide), 1, 100));
    bindProperty(BindableProperty::createIconButton(Name(PropertyFieldId::Toolbar_LinkViews),
                                                    Renderer(IconRenderer::LinkViews), true, QKeySequence()));
    bindProperty(BindableProperty::createIconButton(Name(PropertyFieldId::Toolbar_ZoomToFit),
                                                    Renderer(IconRenderer::ZoomToFit), false, QKeySequence()));

    findProperty(Name(PropertyFieldId::Toolbar_ThrowLines))->setBoundValue(true, false);

    editor(Name(PropertyFieldId::Toolbar_AddEntity))
        ->setToolTip(venue ? Tr("Add a new surface") : Tr("Add a new loudspeaker"));
    editor(Name(PropertyFieldId::Toolbar_Undo))->setToolTip(Tr("Undo the last command"));
    editor(Name(PropertyFieldId::Toolbar_Redo))->setToolTip(Tr("Redo the most recent undone command"));
    editor(Name(PropertyFieldId::Toolbar_DeleteEntity))
        ->setToolTip(venue ? Tr("Delete selected surface") : Tr("Delete selected loudpeaker"));
    editor(Name(PropertyFieldId::Toolbar_ThrowLines))->setToolTip(Tr("Toggle throw lines on/off"));
    editor(Name(PropertyFieldId::Toolbar_SliderPlan))->setToolTip(Tr("Zoom in/out on the selected venue"));
    editor(Name(PropertyFieldId::Toolbar_SliderSide))->setToolTip(Tr("Zoom in/out on the selected venue"));
    // This is the text for the linked state; applyLinkRule replaces it as soon as a link value
    // arrives.
    editor(Name(PropertyFieldId::Toolbar_LinkViews))->setToolTip(Tr("Unlink zoom"));
    editor(Name(PropertyFieldId::Toolbar_ZoomToFit))->setToolTip(Tr("Zoom to fit"));
}

// Runs after bindProperties, since the build methods throw through editor() when a property is not
// bound yet.
void ToolBarControl::setupUi()
{
    switch (m_location)
    {
    case PlanView:
        buildPlanView();
        break;
    case SideView:
        buildSideView();
        break;
    default:
        buildRightView();
        break;
    }
    if (QLayout* layout = getWidget()->layout())
        layout->setContentsMargins(0, 0, 0, 0);
    getWidget()->setContentsMargins(0, 0, 0, 0);
    getWidget()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The buttons of the top position carry the edit shortcuts until a position is applied.
    setEditShortcuts(m_location == PlanView);

    findProperty(Name(PropertyFieldId::Toolbar_ThrowLines))->setBoundValue(true, true);
}

// Makes a gap from a label holding the given number of blanks, so its preferred width follows the
// font rather than a fixed pixel count.
void ToolBarControl::addSpaces(int count, int row, int column)
{
    QLabel* blanks = createLabel(QString(count, QLatin1Char(' ')), -1);
    // The gaps keep their width while there is room and give it up first when the view is
    // narrow: on a small screen the toolbar does not widen the views' column at the cost
    // of the property panel beside it.
    blanks->setMinimumWidth(1);
    addWidget(blanks, row, column, 1, 1, Qt::Alignment());
}

void ToolBarControl::buildPlanView()
{
    addWidget(editor(Name(PropertyFieldId::Toolbar_AddEntity)), 0, 1, 1, 1, Centre);
    addSpaces(3, 0, 2);
    addWidget(editor(Name(PropertyFieldId::Toolbar_Undo)), 0, 3, 1, 1, Qt::Alignment());
    addWidget(editor(Name(PropertyFieldId::Toolbar_Redo)), 0, 4, 1, 1, Qt::Alignment());
    addSpaces(3, 0, 5);
    addWidget(editor(Name(PropertyFieldId::Toolbar_DeleteEntity)), 0, 6, 1, 1, Qt::Alignment());
    // The expanding spacer takes the spare width, which keeps the edit buttons at the left and
    // pushes the zoom controls to the right.
    addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 7, 1, 1, Qt::Alignment());
    // First column of the zoom group. On the speaker tab the throw-lines label, switch and gap
    // occupy columns 8 to 10, so the slider moves to 11, the link button to 13 and zoom-to-fit to
    // 15; on the venue tab they sit in 8, 10 and 12.
    int c = 8;
    if (m_tab == TabUtil::SpeakerTab)
    {
        addWidget(createLabel(Tr("Throw Lines:"), -1), 0, 8, 1, 1, Qt::Alignment());
        addWidget(editor(Name(PropertyFieldId::Toolbar_ThrowLines)), 0, 9, 1, 1, Qt::Alignment());
        addSpaces(17, 0, 10);
        c = 11;
    }
    addWidget(editor(Name(PropertyFieldId::Toolbar_SliderPlan)), 0, c, 1, 1, Qt::Alignment());
    addSpaces(3, 0, c + 1);
    addWidget(editor(Name(PropertyFieldId::Toolbar_LinkViews)), 0, c + 2, 1, 1, Qt::Alignment());
    addSpaces(3, 0, c + 3);
    addWidget(editor(Name(PropertyFieldId::Toolbar_ZoomToFit)), 0, c + 4, 1, 1, Qt::Alignment());
    addSpaces(3, 0, c + 5);
}

// The leading spacer pushes the slider and link button to the right. These are the two editors
// that applyLinkRule hides and shows at this location.
void ToolBarControl::buildSideView()
{
    addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0, 1, 1, Qt::Alignment());
    addWidget(editor(Name(PropertyFieldId::Toolbar_SliderSide)), 0, 1, 1, 1, Qt::Alignment());
    addSpaces(3, 0, 2);
    addWidget(editor(Name(PropertyFieldId::Toolbar_LinkViews)), 0, 3, 1, 1, Qt::Alignment());
    addSpaces(14, 0, 4);
}

// Uses two columns so that undo and redo fit side by side in row 4, while add and delete span
// both. Three blank rows set the buttons off from the top, and the spacer in row 6 takes the
// remaining height.
void ToolBarControl::buildRightView()
{
    for (int row = 0; row < 3; ++row)
        addWidget(createLabel(QStringLiteral("  "), -1), row, 0, 1, 2, Qt::Alignment());
    addWidget(editor(Name(PropertyFieldId::Toolbar_AddEntity)), 3, 0, 1, 2, Centre);
    addWidget(editor(Name(PropertyFieldId::Toolbar_Undo)), 4, 0, 1, 1, Centre);
    addWidget(editor(Name(PropertyFieldId::Toolbar_Redo)), 4, 1, 1, 1, Centre);
    addWidget(editor(Name(PropertyFieldId::Toolbar_DeleteEntity)), 5, 0, 1, 2, Centre);
    addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0, 1, 1, Qt::Alignment());
}

// Handles changes reported by the bound editors. The link rule reacts to ValueChanged only, while
// the base class receives each event whatever its kind.
void ToolBarControl::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value)
{
    if (event == BoundPropertyEvent::ValueChanged && name == Name(PropertyFieldId::Toolbar_LinkViews))
        applyLinkRule(value.toBool());
    BoundPropertiesGrid::onBoundPropertyChanged(event, name, value);
}

// A link value set from outside does not depend on a change event to update the tool tip and
// visibility, because the rule is applied here as well.
void ToolBarControl::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    if (name == Name(PropertyFieldId::Toolbar_LinkViews))
        applyLinkRule(value.toBool());
    BoundPropertiesGrid::updateBoundPropertyValue(name, value);
}

void ToolBarControl::onToolbarPositionChanged(const UiTypes::ToolbarPosition& position)
{
    const bool top = position == UiTypes::Top;
    // For Top the plan toolbar shows its four edit buttons and takes the shortcuts, while the
    // right toolbar hides as a whole and drops them; other positions do the reverse. Both toolbars
    // must therefore receive the same position, as Qt treats a key sequence held by two active
    // buttons of one window as ambiguous and clicks neither. The side toolbar ignores the
    // position.
    if (m_location == PlanView)
    {
        for (auto id : {PropertyFieldId::Toolbar_AddEntity, PropertyFieldId::Toolbar_Undo, PropertyFieldId::Toolbar_Redo,
                        PropertyFieldId::Toolbar_DeleteEntity})
            editor(Name(id))->setVisible(top);
        setEditShortcuts(top);
    }
    else if (m_location != SideView)
    {
        getWidget()->setVisible(!top);
        setEditShortcuts(!top);
    }
}

// The tool tip names what the next click will do, so a linked zoom reads "Unlink zoom". When the
// side view hides its own link button, the one in the plan toolbar remains for unlinking.
void ToolBarControl::applyLinkRule(bool linked)
{
    editor(Name(PropertyFieldId::Toolbar_LinkViews))->setToolTip(linked ? Tr("Unlink zoom") : Tr("Link zoom"));
    if (m_location == SideView)
    {
        editor(Name(PropertyFieldId::Toolbar_SliderSide))->setVisible(!linked);
        editor(Name(PropertyFieldId::Toolbar_LinkViews))->setVisible(!linked);
    }
}

// StandardKey lets Qt choose the platform's own binding, and an empty sequence removes a shortcut
// set earlier. An editor that is not a QAbstractButton is passed over.
void ToolBarControl::setEditShortcuts(bool on)
{
    const std::pair<PropertyFieldId::FieldId, QKeySequence::StandardKey> keys[] = {
        {PropertyFieldId::Toolbar_Undo, QKeySequence::Undo},
        {PropertyFieldId::Toolbar_Redo, QKeySequence::Redo},
        {PropertyFieldId::Toolbar_DeleteEntity, QKeySequence::Delete}};
    for (const auto& key : keys)
        if (auto* button = qobject_cast<QAbstractButton*>(editor(Name(key.first))))
            button->setShortcut(on ? QKeySequence(key.second) : QKeySequence());
}

// Looks up the editing widget of a bound property. A name that is not bound throws in CheckAlloc
// instead of giving a null widget to the layout code.
QWidget* ToolBarControl::editor(const QString& name) const
{
    BindableProperty* property = findProperty(name);
    CheckAlloc(property);
    return property->getWidget();
}

} // namespace orvale
