// bench_startup's floor: the main window's generated form and nothing else
// of the program, started as the program starts: without Qt's OpenGL
// integration under X11 (the program turns it off, since it draws nothing
// with OpenGL). The application object, a QMainWindow with the form set up
// on it, shown; its first paint is reported like the program's.

#include "firstpaintreport.h"
#include "formsetup.h"
#include "ui_veltrixoptions.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    QMainWindow window;
    Ui_VELTRIXoptions form;
    setupForm(&form, &window);
    FirstPaintReport::installIfRequested(&window);
    window.show();
    return app.exec();
}
