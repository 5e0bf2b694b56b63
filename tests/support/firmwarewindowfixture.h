#pragma once

// The firmware window tests' fixture: the connected-window fixture with a
// file chooser that answers from the test, firmware files for the simulated
// boards, and the steps and checks the firmware tests share.

#include "connectedwindowfixture.h"

#include "commandframe.h"
#include "confirmdialog.h"
#include "devicekind.h"
#include "filechooser.h"
#include "firmwarefilebuilder.h"
#include "tiptext.h"
#include "ui_veltrixoptions.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <atomic>
#include <functional>

namespace FirmwareTest {

inline const QString kSingleVersion = QStringLiteral("QM410_VJS_V214_20250519");
inline const QString kDoubleVersion = QStringLiteral("QM410_VJD-QXV_V214_20250519");
inline const QString kPlusVersion = QStringLiteral("QM410_KESTRELVOX_KESTRELVOX+_V106_20250519");
// Twenty full chunks and a short one: quick, and still many frames.
constexpr int kImageLength = 20 * 52 + 12;

using Edit = std::function<void(FirmwareFileBuilder &)>;

// Answers every question for a file with the path it was given.
class ScriptedChooser : public FileChooser
{
public:
    ScriptedChooser() { install(this); }

    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                            const QString &filter) override
    {
        ++calls;
        lastParent = parent;
        lastCaption = caption;
        lastDirectory = directory;
        lastFilter = filter;
        return answer;
    }

    QString answer;
    int calls = 0;
    QWidget *lastParent = nullptr;
    QString lastCaption;
    QString lastDirectory = QStringLiteral("unset");
    QString lastFilter;
};

inline QList<LoggedFrame> updateFrames(const BoardPtr &board)
{
    QList<LoggedFrame> frames;
    for (const LoggedFrame &f : board->frameLog()) {
        if (f.command() == CMD_UPDATE)
            frames << f;
    }
    return frames;
}

// From its first update frame to its last the board heard nothing else:
// no poll, no scan handshake, no write.
inline bool onlyUpdatesDuringTransfer(const BoardPtr &board)
{
    const QList<uint8_t> commands = board->receivedCommands();
    const int first = commands.indexOf(uint8_t(CMD_UPDATE));
    const int last = commands.lastIndexOf(uint8_t(CMD_UPDATE));
    if (first < 0)
        return false;
    for (int i = first; i <= last; ++i) {
        if (commands.at(i) != CMD_UPDATE)
            return false;
    }
    return true;
}

// A board that answers every update frame `ms` late.
inline void slowUpdates(const BoardPtr &board, int ms)
{
    ReplyFault slow;
    slow.delayMs = ms;
    board->setReplyFault(CMD_UPDATE, slow);
}

// Counts the passes that wait as after an upgrade, read in the scan thread
// as each pass begins.
class AfterUpgradePasses : public QObject
{
public:
    explicit AfterUpgradePasses(const UsbmonitorThread *scan)
    {
        connect(scan, &UsbmonitorThread::ScanDeviceStart, this,
                [this, scan] { count += scan->afterUpgrade.load() ? 1 : 0; }, Qt::DirectConnection);
    }
    std::atomic<int> count{0};
};

// Boards back on the bus soon after their restart, within the shortened
// settle wait of the pass after an upgrade (as they are within the real one).
inline void quickRestart(const QList<BoardPtr> &boards)
{
    for (const BoardPtr &board : boards)
        board->setRestartDelayMs(5);
}

// Shows each tip as the real dialog over the window, keeps the picture
// and closes it.
class PicturedTips : public TipPresenter
{
public:
    explicit PicturedTips(QWidget *window) : m_window(window) {}

    void showTip(QWidget *parent, const Tip &tip) override
    {
        confirmDialog dialog(parent, tip.message, tip.button, false, tip.popup);
        dialog.show();
        QApplication::processEvents();
        QPixmap picture = m_window->grab();
        QPainter painter(&picture);
        const QPixmap shown = dialog.grab();
        painter.drawPixmap((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2, shown);
        painter.end();
        pictures << picture;
        dialog.close();
    }
    int askQuestion(QWidget *, const Tip &) override { return 1; }

    QList<QPixmap> pictures;

private:
    QWidget *m_window;
};

inline bool forceDisabled(QWidget *widget)
{
    return widget->testAttribute(Qt::WA_ForceDisabled);
}

} // namespace FirmwareTest

Q_DECLARE_METATYPE(FirmwareTest::Edit)

class FirmwareWindowTest : public ConnectedWindowTest
{
    Q_OBJECT

protected slots:
    void init()
    {
        ConnectedWindowTest::init();
        QVERIFY(m_dir.isValid());
    }

protected:
    using Edit = FirmwareTest::Edit;
    static constexpr int kImageLength = FirmwareTest::kImageLength;

    QString writeFile(const QString &name, const QString &version, int length = kImageLength, const Edit &edit = {})
    {
        FirmwareFileBuilder builder(version, FirmwareFileBuilder::simulatedImage(version, length));
        if (edit)
            edit(builder);
        const QString path = m_dir.filePath(name);
        if (!builder.write(path, SimKeys::keySet().kFirmwareFileKey))
            return QString();
        return path;
    }
    void choose(const QString &path)
    {
        chooser.answer = path;
        byName<QPushButton>(window(), "BtnSelectFile")->click();
    }
    void clickStart()
    {
        // Through the slot: the tests of its refusals enable nothing by hand.
        QVERIFY(QMetaObject::invokeMethod(window(), "on_BtnStartUpdate_clicked"));
    }
    bool waitTransferEnded()
    {
        TestWindow *w = window();
        return QTest::qWaitFor([w] { return !w->transferRunning(); }, kWaitMs);
    }
    // The tests install no language pack: the window shows the built-in
    // English texts.
    static QString englishTipText(const char *key) { return tipText(LanguageRecord(), QString::fromLatin1(key)); }
    static QString failureText(const char *role)
    {
        return QString::fromLatin1(role) + englishTipText(TipKey::Upgrade_hint3);
    }
    // An upgraded board not back when the wait for it ended.
    static QString notBackText(const char *role)
    {
        return QString::fromLatin1(role) + englishTipText(TipKey::UpgradeNotBack_hint);
    }
    QStringList tipMessages() const
    {
        QStringList messages;
        for (const Tip &tip : tips.shown)
            messages << tip.message;
        return messages;
    }
    // A single board of `kind` connected, a file for `version` accepted.
    BoardPtr connectAndAccept(DeviceKind kind, const QString &version, int length = kImageLength)
    {
        const BoardPtr board = addBoard(kind);
        openWindow();
        if (!waitConnected() || !waitPassesListed(1))
            return nullptr;
        choose(writeFile(QStringLiteral("image.fenlark"), version, length));
        return board;
    }

    FirmwareTest::ScriptedChooser chooser;
    QTemporaryDir m_dir;
};
