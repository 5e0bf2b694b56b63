#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

// Sets what a widget shows, many times a second, only while the window
// shows it. A widget on a tab page that is not shown (or below any hidden
// widget) keeps the newest sheet, text and bar value instead, and takes
// them when it is shown, before its first paint: what reaches the screen
// is what setting each at once would give, without restyling widgets
// nobody sees. Shown means shown within `top`: a window that is not shown
// itself counts as showing its current pages.
class SetWhenShown : public QObject
{
public:
    // `top` holds every widget set through this, and owns it.
    explicit SetWhenShown(QWidget *top);

    // A sheet is set only when it differs: restyling repolishes the widget
    // even for the sheet it has.
    void setStyleSheet(QWidget *widget, const QString &sheet);
    void setText(QLabel *label, const QString &text);
    // With a queued repaint (setBarValueQueued).
    void setBarValue(QProgressBar *bar, int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pending
    {
        QString sheet;
        QString text;
        int value = 0;
        bool hasSheet = false;
        bool hasText = false;
        bool hasValue = false;
    };

    // The entry of a widget not shown now, watched for its Show; null when
    // the widget is shown.
    Pending *pendingIfHidden(QWidget *widget);
    // Sets what the widget kept and forgets it.
    void takePending(QWidget *widget);
    static void applySheet(QWidget *widget, const QString &sheet);

    QWidget *m_top;
    QHash<QObject *, Pending> m_pending;
};
