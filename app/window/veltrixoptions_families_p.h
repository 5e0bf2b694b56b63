#pragma once

// Shared by the slots of the window's widget families: which member sent a
// signal, and the one label format of the millisecond sliders.

#include <QObject>
#include <QString>

#include <cstddef>

// The entry of `widget` among members [first, first + count), or -1.
template <typename T>
int entryOf(T *const *members, int first, int count, const QObject *widget)
{
    for (int k = first; widget && k < first + count; ++k) {
        if (members[k] == widget)
            return k;
    }
    return -1;
}

// The same over a whole family.
template <typename T, std::size_t N>
int entryOf(T *const (&members)[N], const QObject *widget)
{
    return entryOf(members, 0, int(N), widget);
}

// What a millisecond slider's label shows of its value.
inline constexpr char kMillisecondsFormat[] = "%1ms";

inline QString millisecondsText(int value)
{
    return QString::fromLatin1(kMillisecondsFormat).arg(value);
}
