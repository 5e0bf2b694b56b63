#pragma once

#include <QString>

class QWidget;

// Asks the user for a file to open. The window installs nothing: the
// default runs the standard open-file dialog; tests install a subclass that
// answers a path from their script, so no dialog ever blocks them.
class FileChooser
{
public:
    FileChooser() = default;
    virtual ~FileChooser();

    FileChooser(const FileChooser &) = delete;
    FileChooser &operator=(const FileChooser &) = delete;

    // The installed chooser, else a default one.
    static FileChooser *current();
    // Not owned; nullptr goes back to the default.
    static void install(FileChooser *chooser);

    // The chosen path, empty when the user cancelled.
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                    const QString &filter);
};
