#include "opaqueoverparent.h"

#include <QBrush>
#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPalette>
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
            markOpaque();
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
    // background, which Qt leaves out for an opaque one.
    void paintBackground(const QRect &rect)
    {
        QPainter painter(m_widget);
        painter.fillRect(rect, parentBrush());
        if (m_widget->testAttribute(Qt::WA_StyledBackground)) {
            QStyleOption option;
            option.initFrom(m_widget);
            m_widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, m_widget);
        }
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
};

} // namespace

void install(QWidget *widget)
{
    new ParentFill(widget);
}

} // namespace OpaqueOverParent
