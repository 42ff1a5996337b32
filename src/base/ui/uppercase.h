// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLineEdit;

namespace corvane {

// Identifiers typed by the pilot (FIRs, checkpoints, registrations) turn into upper case as they
// are typed; a value put into the field by the program is shown as it is.
void typeInUpperCase(QLineEdit* edit);

} // namespace corvane
