#include "applicationstartup.h"
#include "programvariant.h"
#include "singleinstanceguard.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The DPI choice must be made before the application object exists.
    const QString useDpi = ApplicationStartup::prepareProcess();
    QApplication app(argc, argv);
    ProgramVariant::prepare();
    SingleInstanceGuard guard;
    return ApplicationStartup::run(useDpi, guard);
}
