#pragma once

// bench_liveinput's floor of the key-test view: the bare generated form
// with the program's fonts and sheets, set into the connected state of a
// double controller on its first mode page, fed by two bare workers. Each
// live-input report is shown with the cheapest plain Qt calls that give the
// program's pixels: only the widgets on screen (the key indicators, both
// turntable labels of the preview, the first page's turntable labels and
// bars), a sheet or text set only when it changes, the bars' values with
// a queued repaint, every indicator painted by OpaqueOverParent.

#include "liveinputview.h"

#include <QObject>

#include <cstdint>

class QLabel;
class QMainWindow;
class QProgressBar;
class QWidget;
class Ui_VELTRIXoptions;
class UsbHandleThread;

class BareLiveView : public QObject
{
public:
    BareLiveView(QMainWindow *window, Ui_VELTRIXoptions *form);

    // Shows the reports of `worker`, the board of that side (0: 1P, 1: 2P).
    void watch(UsbHandleThread *worker, int side);
    // The first 32 bytes of this input have been shown.
    bool shows(int side, const uint8_t *input) const;
    // The widgets a report changes, in a fixed order.
    QList<QWidget *> liveWidgets() const;

private:
    struct Column
    {
        QLabel *keys[LiveInputView::kKeyCount];
        QLabel *main;
        QLabel *page;      // the first mode page's turntable label
        QProgressBar *bar; // and its bar
    };

    void show(int side, quint32 ticket);
    static void setSheet(QWidget *widget, const QString &sheet);

    Ui_VELTRIXoptions *m_form;
    UsbHandleThread *m_workers[2] = {nullptr, nullptr};
    Column m_columns[2];
    QLabel *m_extra[2][3]; // per side: its two extra buttons, its FN button
    uint8_t m_shown[2][LiveInputView::kShownBytes];
};
