/*
 * Hands out ready-made Qt style sheets, chosen by press state or turn style. The texts are
 * constants built during static initialisation, and the functions return QString copies that share
 * their data, so a lookup joins no text.
 */
#include "liveinputstyle.h"

namespace LiveInputStyle {

namespace {

// Differs from the released text in the background colour alone, so a press changes no font,
// border or size.
const QString kPressed = QStringLiteral(
    "background-color: rgba(241,105,105,200);font: 8pt \"Microsoft YaHei \";color: #666666;"
    "border:0px groove #272727;border-radius:35px;padding:0px 0px;");
const QString kReleased = QStringLiteral(
    "background-color: #272727;font: 8pt \"Microsoft YaHei \";color: #666666;"
    "border:0px groove #272727;border-radius:35px;padding:0px 0px;");

// The coloured end on the left (code 3) or on the right (code 2).
const QString kCode3Background = QStringLiteral(
    "background-color:qlineargradient(x1:0, y1:0 , x2:1 ,y2:0 stop:0 red ,stop:0.5 rgb(45, 45, 45));");
// Swapping x1 and x2 mirrors the gradient: red at one edge fades to grey by the middle, and the
// last stop's grey fills the other half.
const QString kCode2Background = QStringLiteral(
    "background-color:qlineargradient(x1:1, y1:0 , x2:0 ,y2:0 stop:0 red ,stop:0.5 rgb(45, 45, 45));");
const QString kMainIdle = QStringLiteral("background-color: rgb(45, 45, 45);");

const QString kModeIdleBackground = QStringLiteral("background-color: #272727;");
// Sets no background of its own and is appended to one, which must therefore end in a semicolon.
const QString kRoundLabel = QStringLiteral(
    "font: 8pt \"Microsoft YaHei \";color: #666666;border:0px groove #272727;border-radius:40px;padding:0px 0px;");
// Built once: a report asks for up to six of them.
const QString kModeCode3 = kCode3Background + kRoundLabel;
// Variables in one source file are initialised from top to bottom, so the parts have to stay above
// the joined texts.
const QString kModeCode2 = kCode2Background + kRoundLabel;
const QString kModeIdle = kModeIdleBackground + kRoundLabel;

} // namespace

QString indicator(bool pressed)
{
    return pressed ? kPressed : kReleased;
}

QString mainLabel(LiveInputView::TurnStyle style)
{
    switch (style) {
    case LiveInputView::TurnStyle::Code3:
        return kCode3Background;
    case LiveInputView::TurnStyle::Code2:
        return kCode2Background;
    case LiveInputView::TurnStyle::Idle:
    // Keep has no text of its own and gets the idle one; a caller that wants the label left alone
    // must not apply the result.
    case LiveInputView::TurnStyle::Keep:
        break;
    }
    return kMainIdle;
}

QString modeLabel(LiveInputView::TurnStyle style)
{
    switch (style) {
    case LiveInputView::TurnStyle::Code3:
        return kModeCode3;
    case LiveInputView::TurnStyle::Code2:
        return kModeCode2;
    case LiveInputView::TurnStyle::Idle:
    case LiveInputView::TurnStyle::Keep:
        break;
    }
    return kModeIdle;
}

} // namespace LiveInputStyle
