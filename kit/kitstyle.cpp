/*
 * Wraps Fusion in a proxy and answers the combo-box popup hint itself; other hints go on to the
 * proxy's base.
 */
#include "kitstyle.h"

#include <QStyleFactory>

KitStyle::KitStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

int KitStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    if (hint == QStyle::SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
