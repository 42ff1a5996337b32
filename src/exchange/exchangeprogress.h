#pragma once

#include <QElapsedTimer>
#include <QString>

namespace corvane {

// What an export or import shows while it works (the progress window in the program, nothing on
// the command line). Values are shown when events are let run, not at every call.
class ExchangeProgress {
public:
    virtual ~ExchangeProgress() = default;
    virtual void open(const QString& caption) = 0;
    virtual void setText(const QString& text) = 0;
    virtual void setRange(int maximum) = 0; // the bar runs from 0
    virtual void setValue(int value) = 0;
    // Lets pending window events run so the windows repaint. True when the program is ending:
    // the work then stops after the current record.
    virtual bool processEvents() = 0;
    virtual void close() = 0;
};

class SilentProgress : public ExchangeProgress {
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
    explicit EventPacer(ExchangeProgress& progress) : m_progress(progress) { m_timer.start(); }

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
    ExchangeProgress& m_progress;
    QElapsedTimer m_timer;
    bool m_stop = false;
};

} // namespace corvane
