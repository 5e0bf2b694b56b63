#pragma once

#include <QString>

// The dark sheet that AlertDialog and confirmDialog share.
QString dialogStyleSheet();

// Dialog messages carry a backslash followed by "n" where a line break goes.
QString dialogMessageText(const QString &message);
