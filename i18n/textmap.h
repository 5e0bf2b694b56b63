#pragma once

#include <QMap>
#include <QString>

// Key (object name, object name + "_" + index, or tip key) to text.
using TextMap = QMap<QString, QString>;
