/*
 * Edits bound multi-line text with a length limit. Typing or pasting may exceed the limit for a
 * moment; a deferred trim then cuts the excess near the cursor, while text from the model is cut
 * before it is shown. Losing focus reports the value to the listener, which can read it through
 * boundValue, and then drops the typing history. Until then the undo and redo keys work on the
 * text as long as it has steps for them, and otherwise go to the window.
 */
#include "src/views/GridControl/MultiLineEditPropertyImpl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/AppStyleFormatter.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/GridControl/MultiLineEditPropertyImpl";

} // namespace

MultiLineEditPropertyImpl::MultiLineEditPropertyImpl(QString const& name)
    : QPlainTextEdit(nullptr), IBindablePropertyImpl(BindablePropertyType::MultiLineEdit)
{
    CheckTextEmpty(name);
    setObjectName(name);
    setBoundName(name);
    setWordWrapMode(QTextOption::WordWrap);
    m_savedFocusPolicy = focusPolicy();
    // The trim waits for the event loop, so the document is not changed inside its own change
    // signal. Several changes may queue several trims; the later ones find no excess and return.
    // The trim's own change signal queues nothing more, as the text then fits.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (toPlainText().length() > m_maxLength)
            QTimer::singleShot(0, this, &MultiLineEditPropertyImpl::trimExcess);
    });
}

MultiLineEditPropertyImpl::~MultiLineEditPropertyImpl() = default;

// Text already in the field is not cut here; a longer one is trimmed after its next change.
void MultiLineEditPropertyImpl::setMaxLength(int maxLength)
{
    if (maxLength <= 0)
        throw std::logic_error("Max length must be greater than 0");
    m_maxLength = maxLength;
}

void MultiLineEditPropertyImpl::trimExcess()
{
    const int excess = toPlainText().length() - m_maxLength;
    if (excess <= 0)
        return;
    // One edit removes the whole excess: the characters just before the cursor (what was
    // typed or pasted), and those after it when the cursor is too near the start.
    QTextCursor cursor = textCursor();
    // With a limit of 10, 13 characters and the cursor at 8, the excess is 3: before is 3, after
    // is 0, and positions 5 to 8 go. With the cursor at 2, before is 2, after is 1, and positions
    // 0 to 3 go.
    const int position = cursor.position();
    const int before = std::min(excess, position);
    const int after = excess - before;
    // The first call moves anchor and position together, the second moves the position alone,
    // which selects the range to remove.
    cursor.setPosition(position - before);
    cursor.setPosition(position + after, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // textCursor returned a copy, so the new position has to be handed back to the editor.
    setTextCursor(cursor);
}

bool MultiLineEditPropertyImpl::onSetBoundValue(QVariant const& value)
{
    // A strict type test: a number is refused although it could be converted to a string.
    if (value.userType() != QMetaType::QString) {
        DuskwingLogger::instance()->logStdEx(std::logic_error("Bound type was of an unexpected type"), SourceFile,
                                             "onSetBoundValue", __LINE__);
        return false;
    }
    QString text = value.toString();
    // Keeps the start of the text, unlike trimExcess, which cuts around the cursor. Cutting first
    // also leaves the deferred trim nothing to do.
    if (text.length() > m_maxLength)
        text = text.mid(0, m_maxLength);
    // This also resets the undo history, so undo cannot bring back the text from before the
    // model's value.
    setPlainText(text);
    return true;
}

QVariant MultiLineEditPropertyImpl::boundValue() const
{
    return QVariant(document()->toPlainText());
}

void MultiLineEditPropertyImpl::setBoundPropertyFocus(bool focus)
{
    if (focus)
        setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
}

bool MultiLineEditPropertyImpl::boundPropertyFocus() const
{
    return hasFocus();
}

void MultiLineEditPropertyImpl::setBoundPropertyEnabled(bool enabled, bool clear)
{
    // Read-only is set besides disabled because focusInEvent tests it before reporting a focus
    // gain.
    setReadOnly(!enabled);
    setEnabled(enabled);
    if (enabled) {
        setFocusPolicy(m_savedFocusPolicy);
        return;
    }
    setFocusPolicy(Qt::NoFocus);
    if (clear)
        setBoundValue(QString(), false);
}

QWidget* MultiLineEditPropertyImpl::getWidget() const
{
    return const_cast<MultiLineEditPropertyImpl*>(this);
}

void MultiLineEditPropertyImpl::onAppThemeChanged(UiTypes::UiTheme const& theme)
{
    const bool light = theme == UiTypes::Day;
    const QString enabledRule = AppStyleFormatter::create(
        QStringLiteral("QPlainTextEdit"),
        {{QStringLiteral("border"), light ? QStringLiteral("0.5px solid #aaaaaa") : QStringLiteral("0.5px solid #777777")},
         {QStringLiteral("color"), light ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF")}});
    // Names the colour alone; the border of the general rule still applies to a disabled field.
    const QString disabledRule = AppStyleFormatter::create(
        QStringLiteral("QPlainTextEdit:disabled"),
        {{QStringLiteral("color"), light ? QStringLiteral("#aaaaaa") : QStringLiteral("#575757")}});
    setStyleSheet(enabledRule + QLatin1Char(' ') + disabledRule);
}

void MultiLineEditPropertyImpl::squish_set_display_value(QVariant const& value)
{
    if (value.userType() != QMetaType::QString) {
        DuskwingLogger::instance()->logStdEx(std::logic_error("QVariant is not of type String expected by API."),
                                             SourceFile, "squish_set_display_value", __LINE__);
        return;
    }
    // Taking focus first means that leaving the field later commits what was typed. Nothing is
    // selected, so the characters go in at the cursor and existing text remains.
    setBoundPropertyFocus(true);
    const QString text = value.toString();
    for (const QChar c : text) {
        // Codes above 0xFF are sent as key 0; the character itself travels in the event's text.
        const int key = c.unicode() <= 0xFF ? c.unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        keyPressEvent(&press);
        keyReleaseEvent(&release);
    }
}

QVariant MultiLineEditPropertyImpl::squish_display_value() const
{
    return boundValue();
}

void MultiLineEditPropertyImpl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // No tab character is inserted. The ignored key goes on to the parent widget, where Qt can
        // use it to move the focus.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    // The arrow keys the text does not use (with Ctrl) end here.
    keepArrowKey(event);
}

bool MultiLineEditPropertyImpl::event(QEvent* event)
{
    // As in the single-line field: the undo and redo keys act on the typing since the
    // last commit while there is some to take back or redo, and otherwise pass to the
    // window's shortcuts, which act on the project's undo stack.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        const bool redo = key->matches(QKeySequence::Redo);
        QTextDocument* text = document();
        // After one typing step is undone, the redo key still belongs to the text, but a second
        // undo goes to the window. The redo key goes there when neither direction has a step left.
        if ((undo || redo) && !text->isUndoAvailable() && !(redo && text->isRedoAvailable())) {
            // Drops a redo step that may remain, so a later redo goes to the window instead of
            // bringing back old typing.
            text->clearUndoRedoStacks();
            // An ignored override lets the key act as a window shortcut; returning true keeps the
            // base class from claiming it for the editor.
            event->ignore();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

// A read-only field reports no focus gain and skips the base handling.
void MultiLineEditPropertyImpl::focusInEvent(QFocusEvent* event)
{
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    firePropertyEventListener(BoundPropertyEvent::FocusGained, QVariant());
    QPlainTextEdit::focusInEvent(event);
}

void MultiLineEditPropertyImpl::focusOutEvent(QFocusEvent* event)
{
    // Sent on each focus loss, whether or not the text changed and whatever the reason, so
    // switching to another window commits too. ValueChanged comes before FocusLost.
    firePropertyEventListener(BoundPropertyEvent::ValueChanged, QVariant());
    firePropertyEventListener(BoundPropertyEvent::FocusLost, QVariant());
    QPlainTextEdit::focusOutEvent(event);
    // What was typed is committed: the undo keys now belong to the project.
    document()->clearUndoRedoStacks();
}

} // namespace orvale
