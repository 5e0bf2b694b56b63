/*
 * Checks that the form description reads without error and lists VELTRIXoptions first, then that a
 * window built from it carries that name, the form's central widget and the expected number of
 * tabs in both tab widgets.
 */
#include "formtestsupport.h"

#include <QTabWidget>
#include <QtTest>

class TestForm : public QObject
{
    Q_OBJECT
private slots:
    void fileReads();
    void buildsIntoMainWindow();
};

void TestForm::fileReads()
{
    const FormTest::UiFile &file = FormTest::uiFile();
    QVERIFY2(file.ok, qPrintable(file.error));
    QCOMPARE(file.widgets.first().name, QStringLiteral("VELTRIXoptions"));
}

void TestForm::buildsIntoMainWindow()
{
    FormTest::FormWindow form;
    QCOMPARE(form.window()->objectName(), QStringLiteral("VELTRIXoptions"));
    QCOMPARE(form.window()->centralWidget(), form.ui().centralwidget);
    QCOMPARE(form.ui().tabWidget->count(), 7);
    QCOMPARE(form.ui().tabWidgetGlobal->count(), 3);
}

QTEST_MAIN(TestForm)
#include "tst_form.moc"
