// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/prompter.h"

#include <functional>

namespace corvane {

class NavDatabase;

// The planner's prompter when the database's password is changed under it by another program:
// the pilot is told once, in plain words, that the database is closed and the planner ends; the
// messages of the actions that fail with it are held back (a question is answered as cancelled),
// and the planner ends. Until then every message passes through to `inner`.
class KeyLossPrompter : public Prompter {
public:
    explicit KeyLossPrompter(Prompter& inner) : m_inner(inner) {}

    // Watches `db`; on the loss of its key, tells the pilot and calls `end` (which ends the
    // program once the running action has returned).
    void watch(NavDatabase& db, std::function<void()> end);

    Answer message(const QString& text, MessageIcon icon, MessageButtons buttons,
                   const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;

private:
    Prompter& m_inner;
    bool m_silent = false;
};

QString keyLossMessage();

} // namespace corvane
