// Renders the main window form page by page into PNG files, for a person to
// look at: one file per page of the mode tabs and of the global tabs.
//   formscreenshots DIR
#include "formsetup.h"
#include "screenshotsupport.h"
#include "ui_veltrixoptions.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QMainWindow>
#include <QTabWidget>
#include <QTextStream>

namespace {

bool savePage(QMainWindow &window, QTabWidget *tabs, int index, const QDir &dir, const QString &prefix)
{
    tabs->setCurrentIndex(index);
    QApplication::processEvents();
    const QString file = dir.filePath(QStringLiteral("%1-%2-%3.png").arg(prefix).arg(index).arg(tabs->widget(index)->objectName()));
    if (!window.grab().save(file)) {
        QTextStream(stderr) << "cannot write " << file << '\n';
        return false;
    }
    QTextStream(stdout) << file << '\n';
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDir dir;
    int exitCode = 0;
    if (!Screenshots::outputDir(argc, argv, "formscreenshots", &dir, &exitCode))
        return exitCode;
    Screenshots::useFormFonts();

    QMainWindow window;
    Ui_VELTRIXoptions ui;
    setupForm(&ui, &window);
    window.show();

    bool ok = true;
    const int globalIndex = ui.tabWidgetGlobal->currentIndex();
    for (int i = 0; i < ui.tabWidget->count(); ++i)
        ok = savePage(window, ui.tabWidget, i, dir, QStringLiteral("mode")) && ok;
    ui.tabWidget->setCurrentIndex(ui.tabWidget->count() - 1);
    for (int i = 0; i < ui.tabWidgetGlobal->count(); ++i)
        ok = savePage(window, ui.tabWidgetGlobal, i, dir, QStringLiteral("global")) && ok;
    ui.tabWidgetGlobal->setCurrentIndex(globalIndex);
    return ok ? 0 : 1;
}
