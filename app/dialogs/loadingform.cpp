#include "loadingform.h"

#include <QPainter>

#include <algorithm>

LoadingForm::LoadingForm(QWidget *parent)
    : QWidget(parent)
{
    std::fill(std::begin(dotOpacity), std::end(dotOpacity), 0.1);

    tickTimer.setInterval(tickInterval);
    connect(&tickTimer, &QTimer::timeout, this, &LoadingForm::onTick);

    // Runs only while the overlay is visible: hidden, it would wake the
    // program 100 times a second to ask for paints that never happen.
    repaintTimer.setInterval(10);
    connect(&repaintTimer, &QTimer::timeout, this, [this] { QWidget::update(); });

    // The window creates the overlay before its form sizes it, so this is
    // the size of a new window, not the window's final size.
    if (parent)
        setFixedSize(parent->width(), parent->height());
}

LoadingForm::~LoadingForm() = default;

void LoadingForm::StartLoading(int durationMs)
{
    show();
    // A negative duration ends at the first tick like a short one, without
    // the countdown ever underflowing.
    remainingTime = std::max(durationMs, 0);
    tickTimer.start(tickInterval);
}

void LoadingForm::StopLoading()
{
    tickTimer.stop();
    hide();
}

void LoadingForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    repaintTimer.start();
}

void LoadingForm::hideEvent(QHideEvent *event)
{
    repaintTimer.stop();
    QWidget::hideEvent(event);
}

void LoadingForm::onTick()
{
    remainingTime -= tickInterval;
    // Signed: a countdown shorter than one tick ends at the first tick
    // instead of never.
    if (remainingTime < tickInterval)
        StopLoading();
    ++tickCount;
    QWidget::update();
}

void LoadingForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2, height() / 2);

    const int count = std::clamp(dotCount, 0, int(std::size(dotOpacity)));
    if (count == 0)
        return;
    const int lit = tickCount % count;
    const double fadeStep = 0.9 / (fadeDuration / 10);
    const int angleStep = int(360.0 / count);

    for (int i = 0; i < count; ++i) {
        double &opacity = dotOpacity[i];
        if (i == lit && tickCount != lastLitCount) {
            lastLitCount = tickCount;
            opacity = 1.0;
        } else {
            if (opacity > 0.1)
                opacity -= fadeStep;
            if (opacity < 0.1)
                opacity = 0.1;
        }

        QColor color = dotColor;
        color.setAlphaF(opacity);
        painter.setPen(QPen(QBrush(color), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QBrush(color));

        painter.save();
        painter.rotate(i * angleStep);
        painter.drawRoundedRect(QRect(int(-(dotWidth * 0.5)), int(dotDistance), int(dotWidth), int(dotLength)),
                                5, 5, Qt::AbsoluteSize);
        painter.restore();
    }
}
