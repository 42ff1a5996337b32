// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/error.h"
#include "base/prompter.h"

#include <exception>
#include <utility>

namespace corvane {

// Runs one event handler's work so that no exception reaches Qt's event loop: a failure the
// handler did not decide on itself is shown to the pilot with its description.
template <typename Work> bool guarded(Prompter& prompter, Work&& work)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const Error& e) {
        prompter.message(e.description(), MessageIcon::Exclamation);
    } catch (const std::exception& e) {
        prompter.message(QString::fromLocal8Bit(e.what()), MessageIcon::Exclamation);
    }
    return false;
}

} // namespace corvane
