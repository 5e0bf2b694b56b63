/*
 * Keeps one process-wide pointer to the installed chooser, which current() prefers over a static
 * default that runs Qt's file dialog.
 */
#include "filechooser.h"

#include <QFileDialog>

namespace {

FileChooser *&installedChooser()
{
    static FileChooser *installed = nullptr;
    return installed;
}

} // namespace

FileChooser::~FileChooser()
{
    // Without this, current() would return a dangling pointer; destroying a chooser that is not
    // installed leaves the installed one alone.
    if (installedChooser() == this)
        installedChooser() = nullptr;
}

FileChooser *FileChooser::current()
{
    static FileChooser fallback;
    FileChooser *installed = installedChooser();
    return installed ? installed : &fallback;
}

void FileChooser::install(FileChooser *chooser)
{
    installedChooser() = chooser;
}

QString FileChooser::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                     const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}
