// The window's one way to show a tip or ask a question: texts looked up in
// the current language record when shown, then the installed presenter.

#include "veltrixoptions.h"

#include "protocolkeys.h"
#include "refusedboards.h"
#include "tipkeys.h"
#include "tiptext.h"

#include <QDir>

#include <functional>
#include <utility>

namespace {

// A tip or question open in its nested loop; once the last one is closed,
// a restart asked for meanwhile may go.
class OpenModal
{
public:
    OpenModal(int &open, std::function<void()> lastClosed)
        : m_open(open)
        , m_lastClosed(std::move(lastClosed))
    {
        ++m_open;
    }
    ~OpenModal()
    {
        if (--m_open == 0)
            m_lastClosed();
    }
    OpenModal(const OpenModal &) = delete;
    OpenModal &operator=(const OpenModal &) = delete;

private:
    int &m_open;
    std::function<void()> m_lastClosed;
};

} // namespace

QString VELTRIXoptions::tipTextOf(const TipText &text) const
{
    return text.isLiteral() ? text.literalText() : tipText(languagePack.currentRecord, text.key());
}

void VELTRIXoptions::presentTip(const TipText &text, const TipText &button, bool popup)
{
    Tip tip;
    tip.key = text.key();
    tip.message = tipTextOf(text);
    tip.button = tipTextOf(button);
    tip.popup = popup;
    // A tip waits in a nested loop until closed: one that would say again
    // what an open one says is left out, so the open one is not taken for
    // a first that did nothing.
    const QString texts = tip.message + QChar(0) + tip.button;
    if (openTips.contains(texts))
        return;
    openTips.append(texts);
    {
        const OpenModal open(modalsOpen, [this] { restartWhenWritesEnd(); });
        TipPresenter::current()->showTip(this, tip);
    }
    openTips.removeOne(texts);
}

void VELTRIXoptions::runDialog(const std::function<void()> &dialog)
{
    const OpenModal open(modalsOpen, [this] { restartWhenWritesEnd(); });
    dialog();
}

Tip VELTRIXoptions::questionOf(const TipText &text, const TipText &ok, const TipText &cancel) const
{
    Tip question;
    question.key = text.key();
    question.message = tipTextOf(text);
    question.button = tipTextOf(ok);
    question.cancel = tipTextOf(cancel);
    question.popup = false;
    return question;
}

int VELTRIXoptions::presentQuestion(const TipText &text, const TipText &ok, const TipText &cancel)
{
    const OpenModal open(modalsOpen, [this] { restartWhenWritesEnd(); });
    return TipPresenter::current()->askQuestion(this, questionOf(text, ok, cancel));
}

int VELTRIXoptions::presentChoice(const TipText &text, const TipText &ok, const TipText &cancel)
{
    const OpenModal open(modalsOpen, [this] { restartWhenWritesEnd(); });
    return TipPresenter::current()->askChoice(this, questionOf(text, ok, cancel));
}

void VELTRIXoptions::tellMissingProtocolKeys()
{
    if (ProtocolKeys::configured())
        return;
    // The path as the user would type it; the text never holds a key value.
    QString path = QDir::toNativeSeparators(ProtocolKeys::keysFilePath());
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    if (path.startsWith(home + QDir::separator()))
        path.replace(0, home.size(), QStringLiteral("~"));
    Tip tip;
    tip.key = QLatin1String(TipKey::ProtocolKeys_hint);
    tip.message = tipTextOf(TipKey::ProtocolKeys_hint).replace(QLatin1String("%1"), path);
    tip.button = tipTextOf(TipKey::SetParam_hint_btn);
    tip.popup = false;
    TipPresenter::current()->showTip(this, tip);
}

void VELTRIXoptions::tellBoardAccessRefused()
{
    Tip tip;
    tip.key = QLatin1String(TipKey::BoardAccess_hint);
    tip.message = tipTextOf(TipKey::BoardAccess_hint).replace(QLatin1String("%1"), RefusedBoards::installedRulePath());
    tip.button = tipTextOf(TipKey::SetParam_hint_btn);
    tip.popup = false;
    TipPresenter::current()->showTip(this, tip);
}
