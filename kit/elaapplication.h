#pragma once

#include <QObject>

// Application-wide set-up of the widget kit: the application font, the CJK
// font substitutions and the style. Initialised once, after the QApplication
// exists and before any widget is created.
class ElaApplication : public QObject
{
    Q_OBJECT

public:
    static ElaApplication *instance();

    // Idempotent: only the first call changes anything.
    void init();
    bool isInitialised() const { return m_initialised; }

    // The family every widget of the program asks for.
    static QString fontFamily();
    // Installed fonts that stand in for it, in order of preference.
    static QStringList fontSubstitutes();

private:
    explicit ElaApplication(QObject *parent);

    bool m_initialised = false;
};
