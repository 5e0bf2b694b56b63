#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// The window's busy indicator: seven dots on a circle, the lit one moving
// on every 70 ms tick. Each showing has a duration; when it runs out the
// overlay hides itself. It only shows that something is awaited: what the
// window awaits ends at its own deadline (DeadlineOwner), so the overlay has
// no signal of its own end.
class LoadingForm : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingForm(QWidget *parent);
    ~LoadingForm() override;

    void StartLoading(int durationMs);
    void StopLoading();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    // Not named update(): that would hide QWidget::update, and a repaint
    // request would run a tick.
    void onTick();

private:
    int remainingTime = 0;
    QTimer tickTimer;
    // A child, so that what runs while the overlay is hidden can be seen.
    QTimer repaintTimer{this};
    int tickCount = 0;
    int lastLitCount = -1;
    int dotCount = 7;
    double dotLength = 50.0;
    double dotWidth = 35.0;
    double dotDistance = 50.0;
    QColor dotColor = QColor(0, 128, 255);
    int tickInterval = 70;
    int fadeDuration = 1000;
    double dotOpacity[128];
};
