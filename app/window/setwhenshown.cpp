/*
 * Values for widgets hidden within the top widget are kept, the newest of each kind, and applied
 * once the widget is visible; visible widgets are set at once. The setters ask pendingIfHidden for
 * a record to fill, and null means apply now. takePending empties the record, on the Show event or
 * on the next setter call that finds the widget visible.
 */
#include "setwhenshown.h"

#include "pacedbarvalue.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

SetWhenShown::SetWhenShown(QWidget *top)
    : QObject(top)
    , m_top(top)
{
}

void SetWhenShown::setStyleSheet(QWidget *widget, const QString &sheet)
{
    if (Pending *pending = pendingIfHidden(widget)) {
        pending->sheet = sheet;
        // The flag, not the text, says a sheet is kept, so an empty one is applied too.
        pending->hasSheet = true;
        return;
    }
    applySheet(widget, sheet);
}

void SetWhenShown::setText(QLabel *label, const QString &text)
{
    if (Pending *pending = pendingIfHidden(label)) {
        pending->text = text;
        pending->hasText = true;
        return;
    }
    label->setText(text);
}

void SetWhenShown::setBarValue(QProgressBar *bar, int value)
{
    if (Pending *pending = pendingIfHidden(bar)) {
        pending->value = value;
        pending->hasValue = true;
        return;
    }
    setBarValueQueued(bar, value);
}

SetWhenShown::Pending *SetWhenShown::pendingIfHidden(QWidget *widget)
{
    // Looked up at every report for a dozen widgets: the fixed top, not
    // each widget's window.
    const bool shown = widget->isVisibleTo(m_top);
    auto it = m_pending.find(widget);
    if (shown) {
        // Shown with no Show seen: its page was chosen while the window
        // itself was hidden. What it kept goes first.
        if (it != m_pending.end())
            takePending(widget);
        return nullptr;
    }
    if (it == m_pending.end()) {
        widget->installEventFilter(this);
        it = m_pending.insert(widget, Pending());
    }
    return &it.value();
}

void SetWhenShown::applySheet(QWidget *widget, const QString &sheet)
{
    // Qt restyles a widget even for an identical sheet, so an equal one is skipped.
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

bool SetWhenShown::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_pending.contains(watched))
        takePending(static_cast<QWidget *>(watched));
    return false;
}

void SetWhenShown::takePending(QWidget *widget)
{
    // Taken out before anything is applied, so a nested Show finds no entry and cannot apply it
    // twice.
    const Pending pending = m_pending.take(widget);
    widget->removeEventFilter(this);
    if (pending.hasSheet)
        applySheet(widget, pending.sheet);
    if (pending.hasText)
        static_cast<QLabel *>(widget)->setText(pending.text);
    if (pending.hasValue)
        setBarValueQueued(static_cast<QProgressBar *>(widget), pending.value);
}
