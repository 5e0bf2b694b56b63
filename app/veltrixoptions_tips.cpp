// The window's one way to show a tip or ask a question: texts looked up in
// the current language record when shown, then the installed presenter.

#include "veltrixoptions.h"

#include "tiptext.h"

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
    TipPresenter::current()->showTip(this, tip);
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
    return TipPresenter::current()->askQuestion(this, questionOf(text, ok, cancel));
}

int VELTRIXoptions::presentChoice(const TipText &text, const TipText &ok, const TipText &cancel)
{
    return TipPresenter::current()->askChoice(this, questionOf(text, ok, cancel));
}
