#pragma once

// A colour picker that answers from a script, for window tests.

#include "colourpicker.h"

#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QTimer>

#include <functional>
#include <optional>

class ScriptedColourPicker : public ColourPicker
{
public:
    struct Answer
    {
        std::optional<QColor> colour;  // nothing: Cancel
        // Inside its loop the picker waits until this holds (for instance
        // a rescan that has put another board in place); none: no wait.
        std::function<bool()> until;
    };

    ScriptedColourPicker() { install(this); }
    ~ScriptedColourPicker() override { install(nullptr); }

    // The next pickColour() answers this; without one it cancels.
    void push(Answer answer) { m_answers.append(std::move(answer)); }
    void pick(const QColor &colour) { push({colour, {}}); }
    void cancel() { push({std::nullopt, {}}); }
    // Drops the answers not asked for.
    void clearAnswers() { m_answers.clear(); }

    // The initial colour of every pickColour() call so far.
    const QList<QColor> &asked() const { return m_asked; }

    std::optional<QColor> pickColour(const QColor &initial) override
    {
        m_asked.append(initial);
        const Answer answer = m_answers.isEmpty() ? Answer{} : m_answers.takeFirst();
        // Always a nested loop, as the real dialog runs one: results queued
        // meanwhile are handled before the answer comes back.
        QEventLoop loop;
        QTimer poll;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!answer.until || answer.until() || clock.elapsed() > kGiveUpMs)
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        return answer.colour;
    }

private:
    static constexpr qint64 kGiveUpMs = 20000;
    QList<Answer> m_answers;
    QList<QColor> m_asked;
};
