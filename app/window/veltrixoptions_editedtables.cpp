// The turntable weight levels and the debug parameters: two small board
// tables edited as text. Every value is checked before any record changes,
// so a refused save leaves each record as its board has it.

#include "veltrixoptions.h"

#include "editedtables.h"
#include "elalineedit.h"
#include "usbhandlethread.h"

#include <QLineEdit>

#include <algorithm>

void VELTRIXoptions::showInvalidParameterTip()
{
    presentTip(TipText::literal(QString::fromLatin1(EditedTables::kInvalidText)),
               TipText::literal(QString::fromLatin1(EditedTables::kInvalidButton)), true);
}

void VELTRIXoptions::LineEditTurntableLevelEnter()
{
    saveWeightLevels();
}

void VELTRIXoptions::on_BtnDefaultKeyMouse_14_clicked()
{
    saveWeightLevels();
}

void VELTRIXoptions::saveWeightLevels()
{
    QStringList texts;
    for (const QLineEdit *edit : weightLevelEdits)
        texts.append(edit->text());
    const std::optional<EditedTables::WeightLevels> levels = EditedTables::weightLevels(texts);
    if (!levels) {
        showInvalidParameterTip();
        return;
    }
    for (UsbHandleThread *worker : usbThreads) {
        if (!worker || !worker->isConnected.load())
            continue;
        worker->editRecord([&] { std::copy(levels->begin(), levels->end(), worker->turnableWeightLevel); });
    }
    SetJobForBoards(&UsbHandleThread::ThreadSetTurntableLevel, true);
}

void VELTRIXoptions::OnDebugParamEnter()
{
    const QObject *source = sender();
    int index = -1;
    for (int i = 0; i < EditedTables::kDebugParamCount; ++i) {
        if (source && debugParamEdits[i] == source)
            index = i;
    }
    if (index < 0)
        return;
    const std::optional<quint8> value = EditedTables::debugParam(debugParamEdits[index]->text());
    if (!value) {
        showInvalidParameterTip();
        return;
    }
    // Both records, connected or not: the board never reports this table.
    for (UsbHandleThread *worker : usbThreads) {
        if (!worker)
            continue;
        worker->editRecord([&] { worker->extParam[index] = *value; });
    }
    SetJobForBoards(&UsbHandleThread::ThreadSetExtParam, true);
}
