/*
 * Feeds worker reports straight into the generated form's live-input widgets. The constructor
 * sorts the labels and bars into per-side tables, so one routine serves both sides. After watch()
 * has tied a worker to a side, a changed-input signal carries its ticket through the event queue
 * to show(), which fetches that snapshot and restyles what differs from m_shown. m_shown holds the
 * last report put on screen for each side, and shows() compares against it.
 */
#include "liveinputfloor.h"

#include "executeresult.h"
#include "inputsnapshot.h"
#include "liveinputstyle.h"
#include "opaqueoverparent.h"
#include "pacedbarvalue.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>

#include <cstring>

using namespace LiveInputView;

BareLiveView::BareLiveView(QMainWindow *window, Ui_VELTRIXoptions *form)
    : QObject(window)
    , m_form(form)
{
    // No report has been shown yet. A first report's 0 or 1 differs from 0xFF, so even a released
    // key gets its sheet.
    std::memset(m_shown, 0xFF, sizeof m_shown);
    QLabel *keys[] = {form->labelB1,  form->labelB2,  form->labelB3,  form->labelB4, form->labelB5,
                      form->labelB6,  form->labelB7,  form->labelB8,  form->labelB9, form->labelB10,
                      form->labelB11, form->labelB12, form->labelB13, form->labelB14};
    // The 14 labels are two runs of kKeyCount, so side 1 starts at index kKeyCount.
    for (int side = 0; side < 2; ++side) {
        Column &column = m_columns[side];
        for (int k = 0; k < kKeyCount; ++k)
            column.keys[k] = keys[side * kKeyCount + k];
    }
    m_columns[0].main = form->label1PTurntable;
    m_columns[0].page = form->label1PTurntablePS2Mode;
    m_columns[0].bar = form->progressBarPS21P;
    m_columns[1].main = form->label2PTurntable;
    m_columns[1].page = form->label2PTurntablePS2Mode;
    m_columns[1].bar = form->progressBarPS22P;
    m_extra[0][0] = form->labelE1;
    m_extra[0][1] = form->labelE2;
    m_extra[0][2] = form->labelFN1;
    m_extra[1][0] = form->labelE3;
    m_extra[1][1] = form->labelE4;
    m_extra[1][2] = form->labelFN2;
    // liveWidgets() reads m_columns and m_extra, so both must be filled by now.
    for (QWidget *widget : liveWidgets())
        OpaqueOverParent::install(widget);

    // The connected state of a double controller in its first mode.
    form->tabWidget->setCurrentIndex(0);
    form->tabWidget->show();
    form->tabWidgetGlobal->show();
    form->groupBox_6->show();
    for (QWidget *widget : {static_cast<QWidget *>(form->groupBox_6), static_cast<QWidget *>(form->tabWidget),
                            static_cast<QWidget *>(form->groupBox_7), static_cast<QWidget *>(form->groupBox_9)})
        widget->setEnabled(true);
}

QList<QWidget *> BareLiveView::liveWidgets() const
{
    QList<QWidget *> widgets;
    for (const Column &column : m_columns) {
        for (QLabel *key : column.keys)
            widgets.append(key);
        widgets << column.main << column.page << column.bar;
    }
    for (const auto &extra : m_extra) {
        for (QLabel *label : extra)
            widgets.append(label);
    }
    return widgets;
}

void BareLiveView::watch(UsbHandleThread *worker, int side)
{
    // Stored before connecting, because show() fetches its snapshot through this pointer.
    m_workers[side] = worker;
    connect(
        worker, &UsbHandleThread::SendExecuteResult, this,
        [this, side](quint8 code, quint8, quint32 ticket) {
            // Queued, so this runs in this object's thread, where widgets may be touched, and not
            // in the emitting one.
            if (code == EXEC_INPUT_CHANGED)
                show(side, ticket);
        },
        Qt::QueuedConnection);
}

bool BareLiveView::shows(int side, const uint8_t *input) const
{
    return std::memcmp(m_shown[side], input, 32) == 0;
}

void BareLiveView::setSheet(QWidget *widget, const QString &sheet)
{
    // Qt restyles a widget on every setStyleSheet, even with the same text, so an equal sheet is
    // skipped.
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

void BareLiveView::show(int side, quint32 ticket)
{
    // When the worker has no snapshot for the ticket, the widgets and m_shown both stay as they
    // were.
    InputSnapshot snapshot;
    if (!m_workers[side]->inputSnapshot(ticket, &snapshot))
        return;
    const uint8_t *in = snapshot.liveInput;
    uint8_t *shown = m_shown[side];
    const Column &column = m_columns[side];
    for (int k = 0; k < kKeyCount; ++k) {
        const int byte = kFirstKeyByte + k;
        if (in[byte] != shown[byte])
            setSheet(column.keys[k], LiveInputStyle::indicator(in[byte] != 0));
    }
    // The 1P board's extra buttons are bytes 9 and 10 and its FN byte 11;
    // the 2P board's bytes 0 and 1 and 10.
    const int extraBytes[2][3] = {{9, 10, 11}, {0, 1, 10}};
    for (int e = 0; e < 3; ++e) {
        const int byte = extraBytes[side][e];
        if (in[byte] != shown[byte])
            setSheet(m_extra[side][e], LiveInputStyle::indicator(in[byte] != 0));
    }

    const uint8_t code = in[kMotionByte];
    // A held turn repeats its code while the hold count grows, so an unchanged code must still be
    // looked at, or the page label would miss the moment it becomes sustained.
    if (code != shown[kMotionByte] || snapshot.turntableHoldCount != 0) {
        const bool turning = code == kTurnCode3 || code == kTurnCode2;
        const TurnStyle style = !turning ? TurnStyle::Idle : code == kTurnCode3 ? TurnStyle::Code3 : TurnStyle::Code2;
        setSheet(column.main, LiveInputStyle::mainLabel(style));
        // The first page's label lights once the turn is sustained; a
        // code-2 turn on the 2P column at once.
        const bool lit = snapshot.turntableHoldCount >= kSustainedHold || (code == kTurnCode2 && side == 1);
        // Idle resets the page label at once; a turn not yet sustained leaves its sheet alone.
        if (!turning || lit)
            setSheet(column.page, LiveInputStyle::modeLabel(style));
    }
    if (in[kPositionByte] != shown[kPositionByte])
        column.page->setText(QString::number(in[kPositionByte]));
    // High byte first: 1 and 44 show as 300.
    if (in[kCounterHighByte] != shown[kCounterHighByte] || in[kCounterLowByte] != shown[kCounterLowByte])
        column.main->setText(QString::number(in[kCounterHighByte] * 256 + in[kCounterLowByte]));
    setBarValueQueued(column.bar, in[kPositionByte]);
    // Last, since the comparisons above need the previous report.
    std::memcpy(shown, in, kShownBytes);
}
