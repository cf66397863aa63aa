/*
 * Routes values between a panel's model and its named editors, and builds the panel's layout.
 * Model values enter through updateBoundPropertyValue(), which looks the editor up by name; editor
 * events come back through onBoundPropertyChanged() and go on to the listener. Both directions
 * share the state kept in the frame, m_impl, which a Qt parent may delete first. The methods
 * therefore test that pointer, and bindProperty() must run before a name can be found.
 */
#include "src/views/GridControl/BoundPropertiesGrid.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGridImpl.h"

#include <QGridLayout>
#include <QLabel>

#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/GridControl/BoundPropertiesGrid";

} // namespace

BoundPropertiesGrid::BoundPropertiesGrid(const QString& name) : m_impl(new BoundPropertiesGridImpl(name))
{
}

BoundPropertiesGrid::~BoundPropertiesGrid()
{
    // A frame already deleted by its Qt parent reads as null here, and deleting null does nothing.
    // Otherwise the frame's destructor also releases the properties and the created widgets.
    delete m_impl.data();
}

void BoundPropertiesGrid::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value)
{
    if (m_impl && m_impl->listener != nullptr)
        m_impl->listener->onBoundPropertyChanged(event, name, value);
}

void BoundPropertiesGrid::setPropertiesEnabled(bool enabled, bool clear)
{
    if (!m_impl)
        return;
    for (auto& entry : m_impl->properties) {
        // Focus is taken away before the enabled state changes, property by property in name
        // order.
        entry.second->setBoundPropertyFocus(false);
        entry.second->setBoundPropertyEnabled(enabled, clear);
    }
}

void BoundPropertiesGrid::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    if (!m_impl)
        return;
    m_impl->currentTheme = theme;
    for (auto& entry : m_impl->properties)
        entry.second->onAppThemeChanged(theme);
}

void BoundPropertiesGrid::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    if (BindableProperty* property = findProperty(name)) {
        // The false keeps the editor from reporting the value, which would send it straight back
        // to where it came from.
        property->setBoundValue(value, false);
        return;
    }
    DuskwingLogger::instance()->logStdEx(
        std::logic_error(name.toUtf8().toStdString() + " not bound for property update"), SourceFile,
        "updateBoundPropertyValue", __LINE__);
}

void BoundPropertiesGrid::bindProperty(BindableProperty* property)
{
    if (property == nullptr || !m_impl)
        return;
    const QString name = property->boundName();
    // With "width" already bound, a second "width" leaves the map entry as it was: findProperty()
    // still returns the first one, and the grid will not delete the second.
    if (m_impl->properties.count(name) > 0)
        DuskwingLogger::instance()->logStdEx(std::logic_error("BindableProperty already exists with this control"),
                                             SourceFile, "bindProperty", __LINE__);
    else
        m_impl->properties.emplace(name, property);
    property->setPropertyEventListener(this);
}

BindableProperty* BoundPropertiesGrid::findProperty(const QString& name) const
{
    if (!m_impl)
        return nullptr;
    const auto it = m_impl->properties.find(name);
    return it == m_impl->properties.end() ? nullptr : it->second;
}

void BoundPropertiesGrid::addWidget(QWidget* widget, int row, int column, int rowSpan, int columnSpan,
                                    Qt::Alignment alignment)
{
    if (widget != nullptr && m_impl)
        m_impl->gridLayout()->addWidget(widget, row, column, rowSpan, columnSpan, alignment);
}

void BoundPropertiesGrid::addItem(QLayoutItem* item, int row, int column, int rowSpan, int columnSpan,
                                  Qt::Alignment alignment)
{
    if (item != nullptr && m_impl)
        m_impl->gridLayout()->addItem(item, row, column, rowSpan, columnSpan, alignment);
}

QLabel* BoundPropertiesGrid::createLabel(const QString& text, int width)
{
    auto* label = new QLabel(text);
    // A width of -1 leaves the label to size itself; 60, for example, pins it at 60 pixels.
    if (width != -1) {
        label->setMinimumWidth(width);
        label->setFixedWidth(width);
        label->setMaximumWidth(width);
    }
    // Recorded through a QPointer, so a label deleted earlier by its Qt parent is not deleted
    // twice. Without a frame the label is not recorded and stays the caller's.
    if (m_impl)
        m_impl->createdWidgets.emplace_back(label);
    return label;
}

QFrame* BoundPropertiesGrid::createLine(QFrame::Shape shape)
{
    auto* line = new QFrame();
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    line->setContentsMargins(0, 0, 0, 0);
    if (m_impl)
        m_impl->createdWidgets.emplace_back(line);
    return line;
}

void BoundPropertiesGrid::addBreak(QWidget* widget, int* row, int column)
{
    if (widget == nullptr || row == nullptr)
        return;
    auto* grid = qobject_cast<QGridLayout*>(widget->layout());
    // The cast gives null when the widget has no layout or one that is not a grid, so this check
    // precedes the use below.
    CheckAlloc(grid);
    QLabel* label = createLabel(QString(), -1);
    // Moved before placing the label: with *row at 3, the empty label goes into row 4 and the
    // caller continues from 4.
    ++*row;
    grid->addWidget(label, *row, column);
}

void BoundPropertiesGrid::setPropertyEventListener(IBindablePropertyEventListener* listener)
{
    if (m_impl)
        m_impl->listener = listener;
}

QWidget* BoundPropertiesGrid::getWidget() const
{
    return m_impl.data();
}

void BoundPropertiesGrid::clearFocus()
{
    if (!m_impl)
        return;
    for (auto& entry : m_impl->properties)
        entry.second->setBoundPropertyFocus(false);
}

UiTypes::UiTheme BoundPropertiesGrid::currentTheme() const
{
    // Day is the answer once the frame is gone, the same value a new frame starts with.
    return m_impl ? m_impl->currentTheme : UiTypes::Day;
}

} // namespace orvale
