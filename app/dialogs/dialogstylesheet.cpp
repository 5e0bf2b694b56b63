/*
 * Supplies the look and the line-break conversion that message dialogs apply while they are being
 * built.
 */
#include "dialogstylesheet.h"

QString dialogStyleSheet()
{
    // The pressed rule must follow the hover rule: a button under the mouse matches both, and the
    // later one wins. The states differ only in the background's alpha: 128, 255, then 222.
    return QStringLiteral(
        "* {"
        " background-color: #202020;"
        " color: #aaaaaa;"
        " font: 9pt \"Microsoft YaHei\";"
        "}"
        "QPushButton {"
        " color: #eeeeee;"
        " background-color: rgba(85,175,255,128);"
        " border-style: none;"
        " border-width: 0px;"
        " border-radius: 0px;"
        " padding: 1px;"
        "}"
        "QPushButton:hover {"
        " color: #eeeeee;"
        " background-color: rgba(85,175,255,255);"
        " border-style: none;"
        " border-width: 0px;"
        " border-radius: 0px;"
        " padding: 1px;"
        "}"
        "QPushButton:pressed {"
        " color: #eeeeee;"
        " background-color: rgba(85,175,255,222);"
        " border-style: none;"
        " border-width: 0px;"
        " border-radius: 0px;"
        " padding: 1px;"
        "}"
        "QLabel {"
        " border: none;"
        "}");
}

QString dialogMessageText(const QString &message)
{
    QString text = message;
    // The two characters backslash and n become one newline, so the four-character text a\nb ends
    // up three characters long.
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}
