#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QKeyEvent;
struct LanguageRecord;

namespace Ui {
class KeyMapDialog;
}

// Asks for one keyboard key. The first key event the dialog receives, a
// press or a release, is captured and accepts the dialog; Cancel or the
// close button reject it. Only keys typed while the dialog has the focus
// are seen: keys typed into other programs stay theirs.
class KeyMapDialog : public QDialog
{
    Q_OBJECT

public:
    // With a record, the title, message and button take its texts;
    // without one they keep the form's built-in English texts.
    KeyMapDialog(QWidget *parent, const LanguageRecord *record);
    ~KeyMapDialog() override;

    // The captured key's display name; empty until a key is captured.
    QString keyText;
    // The captured key's USB HID usage; -1 until a key is captured and for
    // a key no board usage stands for.
    int hidUsage = -1;

protected:
    // Key events are taken here, before the dialog's own handling, so that
    // Tab, Escape and Enter are captured like any other key.
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void capture(const QKeyEvent &event);

    std::unique_ptr<Ui::KeyMapDialog> ui;
    bool captured = false;
};
