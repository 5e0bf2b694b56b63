#pragma once

#include <QAbstractButton>

// A small on/off switch. A click or Space flips it and emits toggled(bool)
// once; setToggled() emits toggled(bool) only when the state changes (and
// not while signals are blocked). Deliberately not a QPushButton, so loops
// over the window's push buttons pass it by.
class ElaToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ElaToggleSwitch(QWidget *parent = nullptr);

    void setToggled(bool on) { setChecked(on); }
    bool isToggled() const { return isChecked(); }

    QSize sizeHint() const override;

    static QColor onColor();
    static QColor offColor();
    static QColor knobColor();

protected:
    void paintEvent(QPaintEvent *event) override;
};
