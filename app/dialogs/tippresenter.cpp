/*
 * Unpacks a Tip into the arguments of the matching modal helper; the key is not passed on, and
 * popup matters only to showTip().
 */
#include "tippresenter.h"

#include "messageboxes.h"

TipPresenter::~TipPresenter() = default;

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
