#include "opaqueoverparent.h"

#include <QBrush>
#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace OpaqueOverParent {

namespace {

class ParentFill : public QObject
{
public:
    explicit ParentFill(QWidget *widget)
        : QObject(widget)
        , m_widget(widget)
    {
        widget->installEventFilter(this);
        // A widget shown and polished already gets no Show before its next
        // paint: it counts as opaque from now on. One still to be shown is
        // judged again at its Show, after its polish.
        markOpaque();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget)
            return false;
        switch (event->type()) {
        case QEvent::Paint:
            if (m_opaque)
                paintBackground(static_cast<QPaintEvent *>(event)->rect());
            break;
        case QEvent::Show:
        case QEvent::StyleChange:
            // Polishing with a style sheet clears the attribute; both events
            // come after it, and the parent's palette is its sheet's by then.
            m_backgroundValid = false;
            markOpaque();
            break;
        case QEvent::PaletteChange:
        case QEvent::LayoutDirectionChange:
            m_backgroundValid = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QBrush parentBrush() const
    {
        const QWidget *parent = m_widget->parentWidget();
        return parent ? parent->palette().brush(QPalette::Window) : QBrush();
    }

    // What Qt paints before the paint event of a widget that is not
    // opaque: here the parent's colour, then the widget's own style sheet
    // background, which Qt leaves out for an opaque one. A rounded sheet
    // background is a costly path fill and the indicators repaint many
    // times a second with it unchanged: it is drawn once, then copied.
    void paintBackground(const QRect &rect)
    {
        QStyleOption option;
        option.initFrom(m_widget);
        const QBrush parent = parentBrush();
        const qreal ratio = m_widget->devicePixelRatioF();
        const QSize pixels = m_widget->size() * ratio;
        if (!m_backgroundValid || m_background.size() != pixels || m_backgroundState != option.state
            || m_backgroundParent != parent || m_background.devicePixelRatio() != ratio) {
            m_background = QPixmap(pixels);
            m_background.setDevicePixelRatio(ratio);
            QPainter painter(&m_background);
            drawBackground(&painter, option, parent);
            m_backgroundState = option.state;
            m_backgroundParent = parent;
            m_backgroundValid = true;
        }
        QPainter painter(m_widget);
        painter.drawPixmap(rect, m_background, QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio));
    }

    void drawBackground(QPainter *painter, const QStyleOption &option, const QBrush &parent) const
    {
        painter->fillRect(m_widget->rect(), parent);
        if (m_widget->testAttribute(Qt::WA_StyledBackground))
            m_widget->style()->drawPrimitive(QStyle::PE_Widget, &option, painter, m_widget);
    }

    void markOpaque()
    {
        const QBrush brush = parentBrush();
        const bool plain = brush.style() == Qt::SolidPattern && brush.isOpaque();
        if (!plain && !m_opaque)
            return;
        m_opaque = plain;
        if (m_widget->testAttribute(Qt::WA_OpaquePaintEvent) != plain)
            m_widget->setAttribute(Qt::WA_OpaquePaintEvent, plain);
    }

    QWidget *m_widget;
    bool m_opaque = false;
    // The background last drawn, and what it was drawn for.
    QPixmap m_background;
    QStyle::State m_backgroundState;
    QBrush m_backgroundParent;
    bool m_backgroundValid = false;
};

} // namespace

void install(QWidget *widget)
{
    new ParentFill(widget);
}

} // namespace OpaqueOverParent
