#include "elaapplication.h"

#include "kitstyle.h"

#include <QApplication>
#include <QFont>
#include <QPointer>

ElaApplication *ElaApplication::instance()
{
    // Owned by the application object, so it goes away with it.
    static QPointer<ElaApplication> instance;
    if (!instance)
        instance = new ElaApplication(qApp);
    return instance;
}

ElaApplication::ElaApplication(QObject *parent)
    : QObject(parent)
{
}

QString ElaApplication::fontFamily()
{
    return QStringLiteral("Microsoft YaHei");
}

QStringList ElaApplication::fontSubstitutes()
{
    // The CJK fonts Debian ships; fontconfig picks the first one installed.
    return {
        QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Source Han Sans SC"),
        QStringLiteral("Droid Sans Fallback"),
        QStringLiteral("AR PL UMing CN"),
        QStringLiteral("AR PL UKai CN"),
    };
}

void ElaApplication::init()
{
    if (m_initialised)
        return;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning("ElaApplication::init needs a QApplication");
        return;
    }
    m_initialised = true;

    // The form and the dialogs name this family everywhere; without the
    // substitutions the Chinese captions would fall back to whatever font
    // fontconfig picks first.
    QFont::insertSubstitutions(fontFamily(), fontSubstitutes());
    QFont font = QApplication::font();
    font.setFamily(fontFamily());
    QApplication::setFont(font);

    // The same style and palette on every desktop: the form's sheets leave
    // some colours to the palette.
    auto *style = new KitStyle;
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
}
