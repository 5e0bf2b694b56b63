#pragma once

#include "installedseam.h"

#include <QString>

class QWidget;

// One tip or question as the window shows it: the texts are final (looked
// up in the language pack or literal); `key` names the tip key the message
// came from, empty for a literal message.
struct Tip
{
    QString key;
    QString message;
    QString button;    // the tip's button; a question's OK button
    QString cancel;    // a question's Cancel button
    bool popup = true;
};

// A text of a tip: a key of the language pack's tips (the usual case, so
// a key converts implicitly) or a literal text the system shows as it stands.
class TipText
{
public:
    TipText(const char *key) : m_key(QString::fromLatin1(key)) {}
    static TipText literal(const QString &text)
    {
        TipText t("");
        t.m_literal = text;
        return t;
    }
    bool isLiteral() const { return m_key.isEmpty(); }
    const QString &key() const { return m_key; }
    const QString &literalText() const { return m_literal; }

private:
    QString m_key;
    QString m_literal;
};

// Shows the window's tips and questions. Every modal message of the window
// goes through the installed presenter, so that tests can answer them from
// a script instead of a person. The product's presenter runs the dialogs
// (ShowTip, ShowAlert), which run a nested event loop: worker results keep
// arriving while one is open.
class TipPresenter : public InstalledSeam<TipPresenter>
{
public:
    TipPresenter() = default;
    virtual ~TipPresenter();

    TipPresenter(const TipPresenter &) = delete;
    TipPresenter &operator=(const TipPresenter &) = delete;


    // Returns when the tip has been closed.
    virtual void showTip(QWidget *parent, const Tip &tip);
    // 1 for OK; 0 for Cancel, Escape or closing.
    virtual int askQuestion(QWidget *parent, const Tip &question);
    // A question only its buttons answer, for one where either answer
    // overwrites a board: Escape and closing do nothing. 1 for OK, 0 for
    // Cancel, kNoAnswer (messageboxes.h) when it ended without a button.
    virtual int askChoice(QWidget *parent, const Tip &question);
};
