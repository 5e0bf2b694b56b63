/*
 * Routes tips and questions through one replaceable presenter: callers ask current(), which gives
 * the installed object or a built-in fallback, and the default methods pass the texts on to the
 * message box functions.
 */
#include "tippresenter.h"

#include "messageboxes.h"

namespace {

TipPresenter *&installedPresenter()
{
    static TipPresenter *installed = nullptr;
    return installed;
}

} // namespace

TipPresenter::~TipPresenter()
{
    // Only its own entry is cleared, so destroying an older presenter leaves a newer one
    // installed.
    if (installedPresenter() == this)
        installedPresenter() = nullptr;
}

TipPresenter *TipPresenter::current()
{
    static TipPresenter fallback;
    TipPresenter *installed = installedPresenter();
    return installed ? installed : &fallback;
}

void TipPresenter::install(TipPresenter *presenter)
{
    installedPresenter() = presenter;
}

void TipPresenter::showTip(QWidget *parent, const Tip &tip)
{
    ShowTip(parent, tip.message, tip.button, tip.popup);
}

int TipPresenter::askQuestion(QWidget *parent, const Tip &question)
{
    return ShowAlert(parent, question.message, question.button, question.cancel);
}

int TipPresenter::askChoice(QWidget *parent, const Tip &question)
{
    return ShowChoice(parent, question.message, question.button, question.cancel);
}
