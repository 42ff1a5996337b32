// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>

namespace corvane {

// What long work shows while it runs: a progress window in the program, nothing on the command
// line and in tests. Values are shown when events are let run, not at every call.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void open(const QString& caption) = 0;
    virtual void setText(const QString& text) = 0;
    virtual void setRange(int maximum) = 0; // the bar runs from 0
    virtual void setValue(int value) = 0;
    // Lets pending window events run so the windows repaint. True when the program is ending:
    // an import then stops after the current record.
    virtual bool processEvents() = 0;
    // Holds a step too quick to see on the screen for about `ms`; nothing where none watches.
    virtual void linger(int ms) { static_cast<void>(ms); }
    virtual void close() = 0;
};

// Shows nothing: for the command-line tools, which have no window to show it in, and tests.
class SilentProgress : public Progress {
public:
    void open(const QString&) override {}
    void setText(const QString&) override {}
    void setRange(int) override {}
    void setValue(int) override {}
    bool processEvents() override { return false; }
    void close() override {}
};

// Lets events run about every 50 ms of work: often enough for the windows to repaint, seldom
// enough that a long file is not slowed by it.
class EventPacer {
public:
    explicit EventPacer(Progress& progress) : m_progress(progress) { m_timer.start(); }

    // True when the next tick() lets events run: what only the screen shows is set just then.
    bool due() const { return !m_stop && m_timer.elapsed() >= IntervalMs; }

    // True once the work is to stop.
    bool tick()
    {
        if (!m_stop && m_timer.elapsed() >= IntervalMs) {
            m_stop = m_progress.processEvents();
            m_timer.restart();
        }
        return m_stop;
    }

    static constexpr qint64 IntervalMs = 50;

private:
    Progress& m_progress;
    QElapsedTimer m_timer;
    bool m_stop = false;
};

} // namespace corvane
