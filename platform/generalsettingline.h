#pragma once

#include <QByteArray>

// Sets one key of the [General] group in the bytes of an INI settings file
// as QSettings reads them, leaving every other byte as it was: other
// groups (an old [protocol] group among them), comments, layout and line
// ends. QSettings would print the whole file anew.
namespace GeneralSettingLine {

// Every line of the general group that sets `key` gets `value`; without
// one, the line goes first into [General], which is made when missing.
// `key` and `value` are plain text that needs no escaping.
QByteArray withValue(const QByteArray &ini, const QByteArray &key, const QByteArray &value);

} // namespace GeneralSettingLine
