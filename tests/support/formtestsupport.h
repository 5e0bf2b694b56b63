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

QString uiFilePath();

// The exact text of a named sheet. Each file holds the sheet followed by one
// newline (none for the empty sheet).
QString sheetText(const QString &name);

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

// Reads the Designer file; the result is cached, the file never changes
// during a test run.
const UiFile &uiFile();

// The names of the form's style sheets; each has a file in the sheets folder.
QStringList sheetNames();

// The name of the sheet whose exact text this is, or an empty string.
QString sheetNameOf(const QString &text);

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

const QVector<FontSpec> &fontSpecs();

FontSpec fontSpec(const QString &name);

// The named font a <font> property writes, or an empty string when it
// matches none or is not written as exactly family, pointsize, bold, italic.
QString fontSpecName(const UiProperty &font);

// Object names of a widget's subtree in creation order.
QStringList subtree(const UiFile &file, const QString &root, bool includeRoot = true);

// What the file sets explicitly on a set of widgets.
struct Census
{
    QMap<QString, int> classes;     // class name -> widgets
    QMap<QString, int> properties;  // property name -> widgets that set it
    QMap<QString, int> values;      // "property=value" -> widgets; fonts by name, sheets by name
    int items = 0;                  // combo items
};

Census census(const UiFile &file, const QStringList &names);

// The kinds of property the form sets, in the order a widget writes them.
// currentIndex is left out: uic sets it after retranslateUi wherever it
// stands. Strings (text, title, windowTitle) stand after the style sheet.
const QStringList &propertyOrder();

// The class the form gives a widget of this object name, by the name's
// prefix; empty when the name has no known prefix.
QString classForName(const QString &name);

// Object names of a widget's child widgets as they lie, bottom to top.
QStringList childNames(const QWidget *parent);

// The form built into a QMainWindow, as the main window's constructor does
// it, without showing it. A test may pass a window of its own (a probe with
// slots, or one that is already named).
class FormWindow
{
public:
    explicit FormWindow(std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>());
    ~FormWindow();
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
                                                     QStringLiteral("No matching signal")});
    ~WarningCatcher();
    WarningCatcher(const WarningCatcher &) = delete;
    WarningCatcher &operator=(const WarningCatcher &) = delete;

    QStringList caught() const;
    void clear();

private:
    static QMutex &mutex();
    static WarningCatcher *&active();
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList m_fragments;
    QStringList m_caught;
    WarningCatcher *m_previousCatcher = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
};

} // namespace FormTest

#endif // FORMTESTSUPPORT_H
