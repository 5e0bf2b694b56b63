/*
 * Reads the window's Designer form from its XML into one flat widget list that tests can compare
 * with the window the code builds. uiFile() parses once and keeps the result; subtree() picks
 * names out of it, and census() counts what those widgets hold. Fonts and style sheets are turned
 * back into names, so that a count reads as a name instead of a long text. A file or sheet is read
 * from the directories the build defines. Separately, a message handler that a catcher object
 * installs for its lifetime collects chosen Qt warnings.
 */
#include "formtestsupport.h"

#include "formsetup.h"

#include <QWidget>

namespace FormTest {

namespace {
// Expects the reader on the start tag and leaves it on the matching end tag, which readWidget()
// relies on to find the end of its own widget. The kind is the tag name of the value element, such
// as string, rect or font.
UiProperty readProperty(QXmlStreamReader &xml)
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
                // After readElementText() the reader stands on the end tag of the same element, so
                // name() still gives the element just read.
                if (xml.name() == QLatin1String("family"))
                    prop.value = text;
                prop.fontValues << text;
                parts << text;
            }
            // The parts are joined in file order: x 10, y 20, width 75 and height 23 become
            // "10,20,75,23".
            if (prop.kind == QLatin1String("rect"))
                prop.value = parts.join(QLatin1Char(','));
        } else if (prop.kind == QLatin1String("iconset")) {
            // An iconset mixes child elements with text of its own, so characters are gathered at
            // any depth up to its end tag. A normaloff child holding ":/a.png" followed by the
            // bare text ":/a.png" gives ":/a.png:/a.png".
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

// Appends the widget before its children, so the list is in document order with a parent ahead of
// its descendants. An empty `parent` marks a widget at the top of the form.
void readWidget(QXmlStreamReader &xml, UiFile &file, const QString &parent)
{
    UiWidget w;
    w.className = xml.attributes().value(QLatin1String("class")).toString();
    w.name = xml.attributes().value(QLatin1String("name")).toString();
    w.parent = parent;
    w.index = file.widgets.size();
    // The widget is reached through its index from here on. The recursion below appends to the
    // same vector, which may move its elements and would leave a reference or pointer dangling.
    const int slot = file.widgets.size();
    file.widgets.append(w);
    // The first widget of a name keeps the entry in byName; a later one is still in the list, and
    // its name is noted as a duplicate.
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
        // Each branch below consumes its element up to and including the end tag, so the first end
        // tag seen here is the widget's own. A new branch must do the same, or the loop stops
        // early.
        if (xml.isEndElement())
            break;
        if (!xml.isStartElement())
            continue;
        // A reference into the reader's own data, valid until the next read. The last branch
        // therefore uses it before it skips the element.
        const QStringRef tag = xml.name();
        if (tag == QLatin1String("property")) {
            file.widgets[slot].properties.append(readProperty(xml));
        } else if (tag == QLatin1String("item")) {
            // One entry per item, even when it has no properties, so the size of the list is the
            // number of items.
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
            // The title is noted by its presence and the kind of its value; its text is not kept.
            // Other attributes are skipped without a trace.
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
            // An element not handled above, a layout for instance, is recorded and skipped whole:
            // widgets inside it do not enter the list.
            file.otherElements << QStringLiteral("%1 in %2").arg(tag.toString(), w.name);
            xml.skipCurrentElement();
        }
    }
}

} // namespace

QString uiFilePath()
{
    return QStringLiteral(VELTRIX_SOURCE_DIR "/form/veltrixoptions.ui");
}

// The text of a sheet without the single newline that ends the file, so that it can equal a style
// sheet property exactly. A text ending in two newlines keeps one. A missing file ends the test
// run, as qFatal() does not return.
QString sheetText(const QString &name)
{
    QFile file(QStringLiteral(VELTRIX_TEST_DATA_DIR "/form/sheets/%1.qss").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing sheet file %s", qPrintable(file.fileName()));
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

const UiFile &uiFile()
{
    // The lambda runs at the first call, and its result, a failure included, serves the rest of
    // the run. Pointers into the const result stay valid.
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
            // The ui element is entered rather than skipped, since the elements handled below are
            // its children.
            if (!xml.isStartElement() || xml.name() == QLatin1String("ui"))
                continue;
            if (xml.name() == QLatin1String("widget")) {
                readWidget(xml, result, QString());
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
        // An XML error, such as a file cut short, leaves the widgets read so far in the list but
        // clears ok. So does a form without widgets.
        result.ok = !xml.hasError() && !result.widgets.isEmpty();
        return result;
    }();
    return file;
}

// These are also the base names of the sheet files, so a new name needs its .qss file:
// sheetNameOf() loads them all at its first call.
QStringList sheetNames()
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

// The comparison is exact, white space included. A text that matches no sheet gives a null string.
QString sheetNameOf(const QString &text)
{
    static const QHash<QString, QString> byText = [] {
        QHash<QString, QString> map;
        for (const QString &name : sheetNames())
            map.insert(sheetText(name), name);
        return map;
    }();
    return byText.value(text);
}

const QVector<FontSpec> &fontSpecs()
{
    // The family of KeyCapFont ends in a space, and that is all that tells it from LevelFont: both
    // are 8 points and not bold. If it were trimmed, fontSpecName() would give KeyCapFont for
    // both.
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

FontSpec fontSpec(const QString &name)
{
    for (const FontSpec &spec : fontSpecs()) {
        if (spec.name == name)
            return spec;
    }
    qFatal("unknown named font %s", qPrintable(name));
    return {};
}

// The reverse of fontSpec(): Microsoft YaHei, 24, bold true, italic false gives BannerFont. A font
// without a matching entry gives a null string.
QString fontSpecName(const UiProperty &font)
{
    static const QStringList order = {QStringLiteral("family"), QStringLiteral("pointsize"),
                                      QStringLiteral("bold"), QStringLiteral("italic")};
    // The elements must be these four in this order. A missing or additional one, such as weight,
    // is no match, and the check also makes the fixed indexes below valid.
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

// Names in depth-first order, a parent before its children and siblings in file order. An unknown
// root gives an empty list, even with includeRoot set.
QStringList subtree(const UiFile &file, const QString &root, bool includeRoot)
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

// Counts classes, items, property names and "name=value" pairs over the given widgets. Names the
// form lacks are passed over, and a name given twice is counted twice.
Census census(const UiFile &file, const QStringList &names)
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
            // Fonts and sheets are counted by name, as in "font=FormFont". The styleSheet test has
            // to come before the one for kinds: a sheet is a string as well and would be left out
            // with the texts. Rectangles, texts and icons count by property name alone.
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

const QStringList &propertyOrder()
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

// The class a widget's name calls for, or a null string when no prefix fits. The two line edit
// names come first because the "lineEdit" prefix would make them QLineEdit.
QString classForName(const QString &name)
{
    if (name == QLatin1String("lineEdit_3") || name == QLatin1String("lineEdit_4"))
        return QStringLiteral("QLabel");
    if (name == QLatin1String("centralwidget"))
        return QStringLiteral("QWidget");
    // The first match wins, so "tabWidget" must stay ahead of "tab": tabWidget_2 gives QTabWidget,
    // while tab_5 falls through to QWidget. The match is case-sensitive, hence the entries in two
    // spellings.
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

// Direct children only, in the order QObject holds them. Layouts and other objects that are not
// widgets are left out; a widget without a name adds an empty string.
QStringList childNames(const QWidget *parent)
{
    QStringList names;
    for (const QObject *child : parent->children()) {
        if (child->isWidgetType())
            names << child->objectName();
    }
    return names;
}

FormWindow::FormWindow(std::unique_ptr<QMainWindow> window)
    : m_window(std::move(window))
{
    // Uses the member, as the parameter is null once it has been moved from.
    setupForm(&m_ui, m_window.get());
}

FormWindow::~FormWindow() = default;

WarningCatcher::WarningCatcher(QStringList fragments)
    : m_fragments(std::move(fragments))
{
    // The catcher is made active and the handler installed under one lock, so a message from
    // another thread waits until both are set.
    QMutexLocker lock(&mutex());
    m_previousCatcher = active();
    active() = this;
    m_previousHandler = qInstallMessageHandler(&WarningCatcher::handle);
}

WarningCatcher::~WarningCatcher()
{
    QMutexLocker lock(&mutex());
    qInstallMessageHandler(m_previousHandler);
    active() = m_previousCatcher;
}

// Returns a copy made under the lock, since other threads may log and add to the list meanwhile.
QStringList WarningCatcher::caught() const
{
    QMutexLocker lock(&mutex());
    return m_caught;
}

void WarningCatcher::clear()
{
    QMutexLocker lock(&mutex());
    m_caught.clear();
}

// Guards the active catcher and the caught lists. It is not recursive: code that holds it while
// the handler is installed must not log through Qt, as handle() would wait for the same lock
// forever.
QMutex &WarningCatcher::mutex()
{
    static QMutex m;
    return m;
}

// Returns a reference so that the constructor and destructor can assign through it. Call it with
// mutex() held.
WarningCatcher *&WarningCatcher::active()
{
    static WarningCatcher *catcher = nullptr;
    return catcher;
}

// Called by Qt in whichever thread logs. Warnings and critical messages that contain a fragment
// are stored, and messages of every type, stored or not, go on to the previous handler.
void WarningCatcher::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QtMessageHandler forward = nullptr;
    {
        QMutexLocker lock(&mutex());
        WarningCatcher *self = active();
        // A call that waited while the destructor held the lock can find no catcher left, and then
        // there is no handler to forward to either.
        if (!self)
            return;
        forward = self->m_previousHandler;
        if (type == QtWarningMsg || type == QtCriticalMsg) {
            for (const QString &fragment : qAsConst(self->m_fragments)) {
                if (message.contains(fragment)) {
                    self->m_caught << message;
                    // One match is enough: a message containing two of the fragments is stored
                    // once.
                    break;
                }
            }
        }
    }
    // Runs after the lock is released, so slow output does not hold up other threads that log or
    // read caught().
    if (forward)
        forward(type, context, message);
}

} // namespace FormTest
