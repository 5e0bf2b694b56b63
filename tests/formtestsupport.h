// Shared helpers of the form tests: the Designer file read as XML, the
// form built into a plain QMainWindow, and a catcher for Qt's warnings.
#ifndef FORMTESTSUPPORT_H
#define FORMTESTSUPPORT_H

#include "ui_veltrixoptions.h"

#include <QFile>
#include <QHash>
#include <QMainWindow>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>
#include <QtGlobal>

#include <memory>

namespace FormTest {

inline QString uiFilePath()
{
    return QStringLiteral(VELTRIX_SOURCE_DIR "/form/veltrixoptions.ui");
}

// The exact text of a named sheet. Each file holds the sheet followed by one
// newline (none for the empty sheet).
inline QString sheetText(const QString &name)
{
    QFile file(QStringLiteral(VELTRIX_TEST_DATA_DIR "/form/sheets/%1.qss").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing sheet file %s", qPrintable(file.fileName()));
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// One <property> of a widget as written in the Designer file.
struct UiProperty
{
    QString name;
    QString kind;        // element name of the value: string, bool, number, enum, set, rect, font, iconset
    QString value;       // text of the value; for a font its family
    bool notr = false;   // the string carries notr="true"
    QStringList fontElements;   // the child elements of a <font>, in file order
};

// One <widget> element of the Designer file.
struct UiWidget
{
    QString className;
    QString name;
    QString parent;       // object name of the parent widget; empty for the window
    int index = 0;        // position in the file (creation order)
    QVector<UiProperty> properties;
    QVector<QVector<UiProperty>> items;  // the properties of each <item>
    QStringList zorder;
    bool hasTitleAttribute = false;
    QString titleKind;    // value element of the title attribute
    QStringList children; // object names of the child widgets, in file order

    const UiProperty *property(const QString &propertyName) const
    {
        for (const UiProperty &p : properties) {
            if (p.name == propertyName)
                return &p;
        }
        return nullptr;
    }
    QStringList propertyNames() const
    {
        QStringList names;
        for (const UiProperty &p : properties)
            names << p.name;
        return names;
    }
};

struct UiFile
{
    bool ok = false;
    QString error;
    QVector<UiWidget> widgets;   // depth first, the window first
    QHash<QString, int> byName;  // object name -> index into widgets; duplicates are listed below
    QStringList duplicateNames;
    int xmlComments = 0;
    QStringList otherElements;   // top-level elements besides class, widget, resources, connections

    const UiWidget *widget(const QString &name) const
    {
        const auto it = byName.constFind(name);
        return it == byName.constEnd() ? nullptr : &widgets.at(*it);
    }
};

namespace Detail {

inline UiProperty readProperty(QXmlStreamReader &xml)
{
    UiProperty prop;
    prop.name = xml.attributes().value(QLatin1String("name")).toString();
    while (xml.readNextStartElement()) {
        prop.kind = xml.name().toString();
        prop.notr = xml.attributes().value(QLatin1String("notr")) == QLatin1String("true");
        if (prop.kind == QLatin1String("font") || prop.kind == QLatin1String("rect")) {
            QStringList parts;
            while (xml.readNextStartElement()) {
                prop.fontElements << xml.name().toString();
                const QString text = xml.readElementText();
                if (xml.name() == QLatin1String("family"))
                    prop.value = text;
                parts << text;
            }
            if (prop.kind == QLatin1String("rect"))
                prop.value = parts.join(QLatin1Char(','));
        } else if (prop.kind == QLatin1String("iconset")) {
            QString text;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isEndElement() && xml.name() == QLatin1String("iconset"))
                    break;
            }
            prop.value = text.trimmed();
        } else {
            prop.value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    return prop;
}

inline void readWidget(QXmlStreamReader &xml, UiFile &file, const QString &parent)
{
    UiWidget w;
    w.className = xml.attributes().value(QLatin1String("class")).toString();
    w.name = xml.attributes().value(QLatin1String("name")).toString();
    w.parent = parent;
    w.index = file.widgets.size();
    const int slot = file.widgets.size();
    file.widgets.append(w);
    if (file.byName.contains(w.name))
        file.duplicateNames << w.name;
    else
        file.byName.insert(w.name, slot);
    if (!parent.isEmpty())
        file.widgets[file.byName.value(parent)].children << w.name;

    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isComment())
            ++file.xmlComments;
        if (xml.isEndElement())
            break;
        if (!xml.isStartElement())
            continue;
        const QStringRef tag = xml.name();
        if (tag == QLatin1String("property")) {
            file.widgets[slot].properties.append(readProperty(xml));
        } else if (tag == QLatin1String("item")) {
            QVector<UiProperty> props;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("property"))
                    props.append(readProperty(xml));
                else
                    xml.skipCurrentElement();
            }
            file.widgets[slot].items.append(props);
        } else if (tag == QLatin1String("zorder")) {
            file.widgets[slot].zorder << xml.readElementText();
        } else if (tag == QLatin1String("attribute")) {
            if (xml.attributes().value(QLatin1String("name")) == QLatin1String("title")) {
                file.widgets[slot].hasTitleAttribute = true;
                const UiProperty value = readProperty(xml);
                file.widgets[slot].titleKind = value.kind;
            } else {
                xml.skipCurrentElement();
            }
        } else if (tag == QLatin1String("widget")) {
            readWidget(xml, file, w.name);
        } else {
            file.otherElements << QStringLiteral("%1 in %2").arg(tag.toString(), w.name);
            xml.skipCurrentElement();
        }
    }
}

} // namespace Detail

// Reads the Designer file; the result is cached, the file never changes
// during a test run.
inline const UiFile &uiFile()
{
    static const UiFile file = [] {
        UiFile result;
        QFile f(uiFilePath());
        if (!f.open(QIODevice::ReadOnly)) {
            result.error = f.errorString();
            return result;
        }
        QXmlStreamReader xml(&f);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isComment())
                ++result.xmlComments;
            if (!xml.isStartElement() || xml.name() == QLatin1String("ui"))
                continue;
            if (xml.name() == QLatin1String("widget"))
                Detail::readWidget(xml, result, QString());
            else if (xml.name() == QLatin1String("class"))
                xml.skipCurrentElement();
            else {
                result.otherElements << xml.name().toString();
                xml.skipCurrentElement();
            }
        }
        if (xml.hasError())
            result.error = xml.errorString();
        result.ok = !xml.hasError() && !result.widgets.isEmpty();
        return result;
    }();
    return file;
}

// The form built into a plain QMainWindow, as the main window's constructor
// does it, without showing it.
class FormWindow
{
public:
    explicit FormWindow(const QString &objectName = QString())
        : m_window(new QMainWindow)
    {
        if (!objectName.isEmpty())
            m_window->setObjectName(objectName);
        m_ui.setupUi(m_window.get());
    }
    QMainWindow *window() const { return m_window.get(); }
    Ui_VELTRIXoptions &ui() { return m_ui; }

private:
    std::unique_ptr<QMainWindow> m_window;
    Ui_VELTRIXoptions m_ui;
};

// Collects the warnings whose text contains one of the given fragments while
// it lives; everything else goes on to the previous handler.
class WarningCatcher
{
public:
    explicit WarningCatcher(QStringList fragments = {QStringLiteral("Could not parse stylesheet"),
                                                     QStringLiteral("Could not create pixmap"),
                                                     QStringLiteral("No matching signal")})
        : m_fragments(std::move(fragments))
    {
        QMutexLocker lock(&mutex());
        m_previousCatcher = active();
        active() = this;
        m_previousHandler = qInstallMessageHandler(&WarningCatcher::handle);
    }
    ~WarningCatcher()
    {
        QMutexLocker lock(&mutex());
        qInstallMessageHandler(m_previousHandler);
        active() = m_previousCatcher;
    }
    WarningCatcher(const WarningCatcher &) = delete;
    WarningCatcher &operator=(const WarningCatcher &) = delete;

    QStringList caught() const
    {
        QMutexLocker lock(&mutex());
        return m_caught;
    }
    void clear()
    {
        QMutexLocker lock(&mutex());
        m_caught.clear();
    }

private:
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static WarningCatcher *&active()
    {
        static WarningCatcher *catcher = nullptr;
        return catcher;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler forward = nullptr;
        {
            QMutexLocker lock(&mutex());
            WarningCatcher *self = active();
            if (!self)
                return;
            forward = self->m_previousHandler;
            if (type == QtWarningMsg || type == QtCriticalMsg) {
                for (const QString &fragment : qAsConst(self->m_fragments)) {
                    if (message.contains(fragment)) {
                        self->m_caught << message;
                        break;
                    }
                }
            }
        }
        if (forward)
            forward(type, context, message);
    }

    QStringList m_fragments;
    QStringList m_caught;
    WarningCatcher *m_previousCatcher = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
};

} // namespace FormTest

#endif // FORMTESTSUPPORT_H
