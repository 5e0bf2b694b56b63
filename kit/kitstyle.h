#pragma once

#include <QProxyStyle>

// Fusion, except that combo-box lists drop down below their box instead of
// opening over it, so a combo's maximum number of visible items holds.
class KitStyle : public QProxyStyle
{
    Q_OBJECT

public:
    KitStyle();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
