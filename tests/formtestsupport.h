// Shared helpers of the form tests: the Designer file read as XML, the
// form built into a plain QMainWindow, and a catcher for Qt's warnings.
#ifndef FORMTESTSUPPORT_H
#define FORMTESTSUPPORT_H

#include "ui_veltrixoptions.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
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
    QStringList fontElements;   // the child elements of a <font> or <rect>, in file order
    QStringList fontValues;     // their texts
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
    QString className;           // the <class> element
    int xmlComments = 0;
    QStringList otherElements;   // elements the form never uses (layouts, spacers, actions, connections, ...)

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
                prop.fontValues << text;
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
            if (xml.name() == QLatin1String("widget")) {
                Detail::readWidget(xml, result, QString());
            } else if (xml.name() == QLatin1String("class")) {
                result.className = xml.readElementText();
            } else if (xml.name() == QLatin1String("resources")
                       || xml.name() == QLatin1String("connections")) {
                // Only resource includes for Designer; connections must stay empty.
                const QString element = xml.name().toString();
                while (xml.readNextStartElement()) {
                    if (element == QLatin1String("connections"))
                        result.otherElements << xml.name().toString();
                    xml.skipCurrentElement();
                }
            } else {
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

// The names of the form's style sheets; each has a file in the sheets folder.
inline QStringList sheetNames()
{
    return {QStringLiteral("WindowSheet"), QStringLiteral("GradientButtonSheet"),
            QStringLiteral("PreviewKeySheet"), QStringLiteral("EmptySheet"),
            QStringLiteral("FnKeyCapSheet"), QStringLiteral("SalmonButtonSheet"),
            QStringLiteral("BannerSheet"), QStringLiteral("TurntableCapSheet"),
            QStringLiteral("RestoreButtonSheet"), QStringLiteral("DebugLabelSheet"),
            QStringLiteral("UnderlineEditSheet"), QStringLiteral("NoBorderSheet"),
            QStringLiteral("UnderlineEditPaddedSheet"), QStringLiteral("LanguageIconSheet"),
            QStringLiteral("DimBoldCaptionSheet"), QStringLiteral("VersionTextSheet"),
            QStringLiteral("DimSmallCaptionSheet"), QStringLiteral("WeightGroupSheet"),
            QStringLiteral("DimCaptionSheet"), QStringLiteral("SideBadgeSheet"),
            QStringLiteral("BannerVersionSheet"), QStringLiteral("SleepIconSheet"),
            QStringLiteral("ZoomIconSheet"), QStringLiteral("CyanColorButtonSheet"),
            QStringLiteral("MagentaColorButtonSheet"), QStringLiteral("CyanColorButtonDarkTextSheet")};
}

// The name of the sheet whose exact text this is, or an empty string.
inline QString sheetNameOf(const QString &text)
{
    static const QHash<QString, QString> byText = [] {
        QHash<QString, QString> map;
        for (const QString &name : sheetNames())
            map.insert(sheetText(name), name);
        return map;
    }();
    return byText.value(text);
}

// A named font: a default QFont with family, point size, bold and
// italic (always false) set.
struct FontSpec
{
    QString name;
    QString family;
    int pointSize;
    bool bold;

    QFont font() const
    {
        QFont f;
        f.setFamily(family);
        f.setPointSize(pointSize);
        f.setBold(bold);
        f.setItalic(false);
        return f;
    }
};

inline const QVector<FontSpec> &fontSpecs()
{
    static const QVector<FontSpec> specs = {
        {QStringLiteral("FormFont"), QStringLiteral("Microsoft YaHei"), 9, false},
        {QStringLiteral("KeyCapFont"), QStringLiteral("Microsoft YaHei "), 8, false},
        {QStringLiteral("BannerFont"), QStringLiteral("Microsoft YaHei"), 24, true},
        {QStringLiteral("IconLabelFont"), QStringLiteral("Microsoft YaHei"), 12, false},
        {QStringLiteral("SmallBoldFont"), QStringLiteral("Microsoft YaHei"), 8, true},
        {QStringLiteral("VersionFont"), QStringLiteral("Microsoft YaHei"), 7, false},
        {QStringLiteral("LevelFont"), QStringLiteral("Microsoft YaHei"), 8, false},
        {QStringLiteral("BadgeFont"), QStringLiteral("Microsoft YaHei"), 6, false},
    };
    return specs;
}

inline FontSpec fontSpec(const QString &name)
{
    for (const FontSpec &spec : fontSpecs()) {
        if (spec.name == name)
            return spec;
    }
    qFatal("unknown named font %s", qPrintable(name));
    return {};
}

// The named font a <font> property writes, or an empty string when it
// matches none or is not written as exactly family, pointsize, bold, italic.
inline QString fontSpecName(const UiProperty &font)
{
    static const QStringList order = {QStringLiteral("family"), QStringLiteral("pointsize"),
                                      QStringLiteral("bold"), QStringLiteral("italic")};
    if (font.kind != QLatin1String("font") || font.fontElements != order)
        return QString();
    if (font.fontValues.at(3) != QLatin1String("false"))
        return QString();
    for (const FontSpec &spec : fontSpecs()) {
        if (font.fontValues.at(0) == spec.family
            && font.fontValues.at(1) == QString::number(spec.pointSize)
            && font.fontValues.at(2) == QLatin1String(spec.bold ? "true" : "false"))
            return spec.name;
    }
    return QString();
}

// Object names of a widget's subtree in creation order.
inline QStringList subtree(const UiFile &file, const QString &root, bool includeRoot = true)
{
    QStringList names;
    const UiWidget *w = file.widget(root);
    if (!w)
        return names;
    if (includeRoot)
        names << root;
    for (const QString &child : w->children)
        names << subtree(file, child, true);
    return names;
}

// What the file sets explicitly on a set of widgets.
struct Census
{
    QMap<QString, int> classes;     // class name -> widgets
    QMap<QString, int> properties;  // property name -> widgets that set it
    QMap<QString, int> values;      // "property=value" -> widgets; fonts by name, sheets by name
    int items = 0;                  // combo items
};

inline Census census(const UiFile &file, const QStringList &names)
{
    Census c;
    for (const QString &name : names) {
        const UiWidget *w = file.widget(name);
        if (!w)
            continue;
        ++c.classes[w->className];
        c.items += w->items.size();
        for (const UiProperty &p : w->properties) {
            ++c.properties[p.name];
            QString value = p.value;
            if (p.kind == QLatin1String("font"))
                value = fontSpecName(p);
            else if (p.name == QLatin1String("styleSheet"))
                value = sheetNameOf(p.value);
            else if (p.kind == QLatin1String("rect") || p.kind == QLatin1String("string")
                     || p.kind == QLatin1String("iconset"))
                continue;
            ++c.values[p.name + QLatin1Char('=') + value];
        }
    }
    return c;
}

// The kinds of property the form sets, in the order a widget writes them.
// currentIndex is left out: uic sets it after retranslateUi wherever it
// stands. Strings (text, title, windowTitle) stand after the style sheet.
inline const QStringList &propertyOrder()
{
    static const QStringList order = {
        QStringLiteral("enabled"), QStringLiteral("geometry"), QStringLiteral("font"),
        QStringLiteral("windowIcon"), QStringLiteral("focusPolicy"), QStringLiteral("layoutDirection"),
        QStringLiteral("autoFillBackground"), QStringLiteral("styleSheet"), QStringLiteral("windowTitle"),
        QStringLiteral("text"), QStringLiteral("title"), QStringLiteral("animated"),
        QStringLiteral("scaledContents"), QStringLiteral("alignment"), QStringLiteral("wordWrap"),
        QStringLiteral("checked"), QStringLiteral("editable"), QStringLiteral("currentText"),
        QStringLiteral("maxVisibleItems"),
        QStringLiteral("sizeAdjustPolicy"), QStringLiteral("frame"), QStringLiteral("maxLength"),
        QStringLiteral("readOnly"), QStringLiteral("minimum"), QStringLiteral("maximum"),
        QStringLiteral("singleStep"), QStringLiteral("pageStep"), QStringLiteral("value"),
        QStringLiteral("sliderPosition"), QStringLiteral("tracking"), QStringLiteral("orientation"),
        QStringLiteral("invertedAppearance"), QStringLiteral("textVisible"), QStringLiteral("tabPosition"),
        QStringLiteral("tabShape"), QStringLiteral("usesScrollButtons"), QStringLiteral("documentMode"),
        QStringLiteral("tabsClosable"), QStringLiteral("movable"), QStringLiteral("tabBarAutoHide")};
    return order;
}

// The class the form gives a widget of this object name, by the name's
// prefix; empty when the name has no known prefix.
inline QString classForName(const QString &name)
{
    if (name == QLatin1String("lineEdit_3") || name == QLatin1String("lineEdit_4"))
        return QStringLiteral("QLabel");
    if (name == QLatin1String("centralwidget"))
        return QStringLiteral("QWidget");
    static const QVector<QPair<QString, QString>> prefixes = {
        {QStringLiteral("tabWidget"), QStringLiteral("QTabWidget")},
        {QStringLiteral("tab"), QStringLiteral("QWidget")},
        {QStringLiteral("label"), QStringLiteral("QLabel")},
        {QStringLiteral("Btn"), QStringLiteral("QPushButton")},
        {QStringLiteral("btn"), QStringLiteral("QPushButton")},
        {QStringLiteral("pushButton"), QStringLiteral("QPushButton")},
        {QStringLiteral("ComboBox"), QStringLiteral("QComboBox")},
        {QStringLiteral("comboBox"), QStringLiteral("QComboBox")},
        {QStringLiteral("checkBox"), QStringLiteral("QCheckBox")},
        {QStringLiteral("lineEdit"), QStringLiteral("QLineEdit")},
        {QStringLiteral("LineEdit"), QStringLiteral("QLineEdit")},
        {QStringLiteral("horizontalSlider"), QStringLiteral("QSlider")},
        {QStringLiteral("groupBox"), QStringLiteral("QGroupBox")},
        {QStringLiteral("radio"), QStringLiteral("QRadioButton")},
        {QStringLiteral("Radio"), QStringLiteral("QRadioButton")},
        {QStringLiteral("progressBar"), QStringLiteral("QProgressBar")},
    };
    for (const auto &prefix : prefixes) {
        if (name.startsWith(prefix.first))
            return prefix.second;
    }
    return QString();
}

// Object names of a widget's child widgets as they lie, bottom to top.
inline QStringList childNames(const QWidget *parent)
{
    QStringList names;
    for (const QObject *child : parent->children()) {
        if (child->isWidgetType())
            names << child->objectName();
    }
    return names;
}

// The form built into a QMainWindow, as the main window's constructor does
// it, without showing it. A test may pass a window of its own (a probe with
// slots, or one that is already named).
class FormWindow
{
public:
    explicit FormWindow(std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>())
        : m_window(std::move(window))
    {
        m_ui.setupUi(m_window.get());
    }
    QMainWindow *window() const { return m_window.get(); }
    Ui_VELTRIXoptions &ui() { return m_ui; }

    template<typename T = QWidget>
    T *find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }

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
