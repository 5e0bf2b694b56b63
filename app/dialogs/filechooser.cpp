/*
 * Runs Qt's static open-file dialog as the default behaviour, which a subclass replaces by
 * overriding the virtual method.
 */
#include "filechooser.h"

#include <QFileDialog>

FileChooser::~FileChooser() = default;

QString FileChooser::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                     const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}
