#include "keymapdialog.h"

#include "capturedkey.h"
#include "languagerecord.h"
#include "tipkeys.h"
#include "tiptext.h"
#include "ui_keymapdialog.h"

#include <QKeyEvent>
#include <QKeySequence>

KeyMapDialog::KeyMapDialog(QWidget *parent, const LanguageRecord *record)
    : QDialog(parent)
    , ui(std::make_unique<Ui::KeyMapDialog>())
{
    ui->setupUi(this);
    setFixedSize(218, 85);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint);
    // The dialog itself holds the focus, so every key reaches event();
    // an input method would swallow keys before it.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(ui->pushButton_28, &QPushButton::clicked, this, &QDialog::reject);

    if (record) {
        setWindowTitle(tipText(*record, QLatin1String(TipKey::SetKeyMap_hint1)));
        ui->pushButton_28->setText(tipText(*record, QLatin1String(TipKey::SetKeyMap_hint_btn1)));
        ui->label_11->setText(tipText(*record, QLatin1String(TipKey::SetKeyMap_hint)));
    }
}

KeyMapDialog::~KeyMapDialog() = default;

bool KeyMapDialog::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Later events of the same key (the press after its shortcut
        // override, the release) are swallowed too.
        if (!captured)
            capture(*static_cast<QKeyEvent *>(event));
        event->accept();
        return true;
    default:
        return QDialog::event(event);
    }
}

void KeyMapDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    setFocus(Qt::ActiveWindowFocusReason);
}

void KeyMapDialog::capture(const QKeyEvent &event)
{
    captured = true;
    const QString qtName = QKeySequence(event.key()).toString(QKeySequence::NativeText);
    const CapturedKey key = CaptureNativeKey(event.nativeScanCode(), qtName);
    keyText = key.keyText;
    hidUsage = key.hidUsage;
    accept();
}
