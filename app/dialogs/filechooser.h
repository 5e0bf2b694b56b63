#pragma once

#include "installedseam.h"

#include <QString>

class QWidget;

// Asks the user for a file to open. The window installs nothing: the
// default runs the standard open-file dialog; tests install a subclass that
// answers a path from their script, so no dialog ever blocks them.
class FileChooser : public InstalledSeam<FileChooser>
{
public:
    FileChooser() = default;
    virtual ~FileChooser();

    FileChooser(const FileChooser &) = delete;
    FileChooser &operator=(const FileChooser &) = delete;


    // The chosen path, empty when the user cancelled.
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                    const QString &filter);
};
