#include "generalsettingline.h"

#include <QList>

namespace GeneralSettingLine {

namespace {

struct Line
{
    int begin = 0;
    int end = 0;    // before the line end
    int next = 0;   // after the line end
};

QList<Line> linesOf(const QByteArray &ini)
{
    QList<Line> lines;
    int begin = 0;
    while (begin < ini.size()) {
        int newline = ini.indexOf('\n', begin);
        Line line;
        line.begin = begin;
        line.next = newline < 0 ? ini.size() : newline + 1;
        line.end = newline < 0 ? ini.size() : newline;
        if (line.end > line.begin && ini.at(line.end - 1) == '\r')
            --line.end;
        lines.append(line);
        begin = line.next;
    }
    return lines;
}

// The group a "[name]" line opens, as QSettings names it: "General" in
// any case is the general group. Null for a line that opens none.
QByteArray groupOpened(const QByteArray &text)
{
    if (!text.startsWith('['))
        return QByteArray();
    const int close = text.indexOf(']');
    if (close < 0)
        return QByteArray();
    const QByteArray name = text.mid(1, close - 1).trimmed();
    return name.compare("general", Qt::CaseInsensitive) == 0 ? QByteArray("") : name;
}

bool setsKey(const QByteArray &text, const QByteArray &key)
{
    const int equals = text.indexOf('=');
    return equals > 0 && text.left(equals).trimmed() == key;
}

} // namespace

QByteArray withValue(const QByteArray &ini, const QByteArray &key, const QByteArray &value)
{
    const QList<Line> lines = linesOf(ini);
    const QByteArray eol = ini.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    const QByteArray setting = key + '=' + value;
    QByteArray out;
    out.reserve(ini.size() + setting.size() + 16);
    bool general = true;
    bool set = false;
    int headerNext = -1;   // after the first [General] line
    for (const Line &line : lines) {
        const QByteArray text = ini.mid(line.begin, line.end - line.begin).trimmed();
        const QByteArray group = groupOpened(text);
        if (!group.isNull()) {
            general = group.isEmpty();
            if (general && headerNext < 0)
                headerNext = out.size() + (line.next - line.begin);
        }
        if (general && group.isNull() && setsKey(text, key)) {
            out += setting;
            out += ini.mid(line.end, line.next - line.end);
            set = true;
            continue;
        }
        out += ini.mid(line.begin, line.next - line.begin);
    }
    if (set)
        return out;
    if (headerNext >= 0) {
        // A [General] line that ends the file gets its line end first.
        const bool ended = out.endsWith('\n') || headerNext < out.size();
        out.insert(headerNext, ended ? setting + eol : eol + setting + eol);
        return out;
    }
    return QByteArray("[General]") + eol + setting + eol + (ini.isEmpty() ? QByteArray() : eol) + ini;
}

} // namespace GeneralSettingLine
