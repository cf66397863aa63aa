/*
 * Shows a colour as a narrow swatch beside an icon button and lets the user change it in a colour
 * dialog. Colours from the model, the dialog and a clear all end in setPickedColor(), which
 * updates m_colour and the swatch together. A click runs pick(), which blocks in the dialog's
 * event loop and then reports ValueChanged; the button's focus changes are reported as events
 * without a value.
 */
#include "src/views/GridControl/ColorPickerPropertyImpl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/IconPropertyImpl.h"

#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolTip>

#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/GridControl/ColorPickerPropertyImpl";

} // namespace

ColorPickerPropertyImpl::ColorPickerPropertyImpl(const QString& name)
    : QWidget(nullptr)
    , IBindablePropertyImpl(BindablePropertyType::ColorPicker)
{
    CheckTextEmpty(name);
    m_dialog = std::make_unique<QColorDialog>();
    m_swatch = new QLabel(this);
    m_button = new IconPropertyImpl(QStringLiteral("ColorPickerButton"));
    m_button->setParent(this);
    CheckAlloc(m_swatch);
    CheckAlloc(m_dialog);
    setBoundName(name);
    setObjectName(name);
    // Read before the next line overwrites it; setBoundPropertyEnabled() later applies this policy
    // to the picker widget itself.
    m_savedFocusPolicy = m_button->focusPolicy();
    // This bars focus by Tab or click only; setBoundPropertyFocus() can still give the button
    // focus from code.
    m_button->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(this);
    CheckAlloc(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Of the 35 pixels across, the swatch takes 4 and the spacing 4, which leaves 27 for the
    // button.
    setFixedSize(35, 24);
    m_swatch->setFixedSize(4, 24);
    // Lets eventFilter() see the swatch's tooltip events before the label does.
    m_swatch->installEventFilter(this);
    m_swatch->setObjectName(QStringLiteral("ChosenColorLabel"));

    IconRenderer renderer;
    // Two themes times four modes register eight icon files, all for the Off state since the
    // button is not checkable.
    for (UiTypes::UiTheme theme : {UiTypes::Day, UiTypes::Night})
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected})
            renderer.addFile(IconRenderer::ColorPicker, theme, mode, QIcon::Off);
    m_button->configure(renderer, false);
    // Gives the button its first icon; nothing listens yet, so nothing is reported.
    m_button->click();

    layout->addWidget(m_swatch);
    layout->addWidget(m_button);

    // Connected only after the click above; connected earlier, that click would open the dialog
    // from inside the constructor.
    connect(m_button, &QAbstractButton::clicked, this, [this] { pick(); });
    connect(m_button, &MyPropertyButton::focusGained, this,
            [this] { firePropertyEventListener(BoundPropertyEvent::FocusGained, QVariant()); });
    connect(m_button, &MyPropertyButton::focusLost, this,
            [this] { firePropertyEventListener(BoundPropertyEvent::FocusLost, QVariant()); });
}

ColorPickerPropertyImpl::~ColorPickerPropertyImpl()
{
    // A dialog still open (the editor deleted from inside its event loop) closes with it.
    m_dialog.reset();
}

void ColorPickerPropertyImpl::setPickedColor(QColor colour)
{
    // An invalid colour is ignored, so the last valid one stays both in m_colour and on the
    // swatch.
    if (!colour.isValid())
        return;
    m_colour = colour;
    // name() yields #rrggbb, so pure red gives "QLabel { background-color: #ff0000; }". Any alpha
    // is kept in m_colour but does not reach the swatch.
    m_swatch->setStyleSheet(
        AppStyleFormatter::create(QStringLiteral("QLabel"), {{QStringLiteral("background-color"), colour.name()}}));
}

void ColorPickerPropertyImpl::setSelected(bool selected)
{
    m_button->setSelected(selected);
}

bool ColorPickerPropertyImpl::onSetBoundValue(const QVariant& value)
{
    // The type must be exactly QColor: a string such as "#ff0000" is logged and refused, although
    // QVariant could convert it.
    if (value.userType() != QMetaType::QColor) {
        DuskwingLogger::instance()->logStdEx(std::logic_error("Bound property could not convert bound value"),
                                             SourceFile, "onSetBoundValue", __LINE__);
        return false;
    }
    setPickedColor(value.value<QColor>());
    return true;
}

QVariant ColorPickerPropertyImpl::boundValue() const
{
    return QVariant(m_colour);
}

void ColorPickerPropertyImpl::setBoundPropertyFocus(bool focus)
{
    if (focus)
        m_button->setFocus(Qt::OtherFocusReason);
    else
        m_button->clearFocus();
}

bool ColorPickerPropertyImpl::boundPropertyFocus() const
{
    return m_button->hasFocus();
}

void ColorPickerPropertyImpl::setBoundPropertyEnabled(bool enabled, bool clear)
{
    setEnabled(enabled);
    if (enabled) {
        setFocusPolicy(m_savedFocusPolicy);
    } else {
        setFocusPolicy(Qt::NoFocus);
        // clear counts only when disabling. White is the neutral colour and is set without
        // notifying.
        if (clear)
            setBoundValue(QVariant(QColor(Qt::white)), false);
    }
}

void ColorPickerPropertyImpl::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    // Rebuilds the swatch's style sheet from the unchanged colour.
    setPickedColor(m_colour);
    m_button->onAppThemeChanged(theme);
}

QWidget* ColorPickerPropertyImpl::getWidget() const
{
    // The editor is its own widget, which the casts from widget to editor class depend on. The
    // const_cast is needed because this method is const.
    return const_cast<ColorPickerPropertyImpl*>(this);
}

void ColorPickerPropertyImpl::squish_set_display_value(const QVariant& value)
{
    squish_set_bound_value(value);
}

QVariant ColorPickerPropertyImpl::squish_display_value() const
{
    return boundValue();
}

bool ColorPickerPropertyImpl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_swatch && event != nullptr && event->type() == QEvent::ToolTip) {
        // An empty text hides any tooltip on screen, and returning true stops the event from
        // reaching the label.
        QToolTip::showText(QPoint(0, 0), QString(), nullptr);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ColorPickerPropertyImpl::pick()
{
    QColorDialog* dialog = m_dialog.get();
    // The loop below adjusts the dialog's QPushButton children, which would have no effect on a
    // native dialog.
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    // The dialog object is reused between clicks, so it is set to the present colour each time.
    dialog->setCurrentColor(m_colour);
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumSize(80, 24);
    }
    // The dialog runs its own event loop: the editor may be deleted meanwhile (and the
    // dialog with it), so nothing of it is touched after exec unless it still exists.
    QPointer<ColorPickerPropertyImpl> self(this);
    QPointer<QColorDialog> guard(dialog);
    dialog->exec();
    if (self.isNull() || guard.isNull())
        return;
    const QColor chosen = dialog->selectedColor();
    // After a cancel the selected colour is invalid and the present one is kept. ValueChanged
    // follows in either case, carrying the colour now held.
    setPickedColor(chosen.isValid() ? chosen : m_colour);
    firePropertyEventListener(BoundPropertyEvent::ValueChanged, boundValue());
}

} // namespace orvale
